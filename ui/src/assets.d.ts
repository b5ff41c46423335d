// Files the bundler turns into the address they are served at.
declare module '*.woff2' {
  const url: string;
  export default url;
}
