import { defineConfig } from 'vitest/config';

// The page is stored inside the program as index.html, the start-up script, one
// script per screen loaded by its route, and the font files. Styles and images are
// folded into the scripts; fonts stay files of their own so that a face is read only
// when text needs it. Screens load by route so that start-up does not grow with them.
export default defineConfig({
  base: '/',
  esbuild: {
    jsx: 'automatic',
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    cssCodeSplit: false,
    assetsInlineLimit: (file) => !file.endsWith('.woff2'),
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
    // The stored script's budget is 1.2 MB; warn only past it.
    chunkSizeWarningLimit: 1200,
    rollupOptions: {
      // MUI marks its modules "use client" for server renderers; a client bundle drops it.
      onwarn(warning, warn) {
        if (warning.code === 'MODULE_LEVEL_DIRECTIVE') return;
        warn(warning);
      },
      output: {
        entryFileNames: 'assets/index-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
      },
    },
  },
  server: {
    port: 1420,
    strictPort: true,
  },
  test: {
    include: ['src/**/*.test.ts?(x)'],
    environment: 'node',
  },
});
