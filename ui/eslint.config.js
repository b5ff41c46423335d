// The page's lint: TypeScript's and React hooks' recommended rules, and the floors of
// the page. `src/app/` is the root (routes and providers) and may import anything;
// only `main.tsx` imports it. `src/shell/` is the ground floor: it imports no feature
// folder. A feature folder reaches another only through that folder's index (its
// public face, e.g. `../accounts`), never its files.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

const features = ['accounts', 'catalogue', 'purchasing', 'restaurant', 'sales', 'setup', 'team'];

/** Relative paths, from a file `depth` folders below src/, to a folder of src/ and to its files. */
function reach(folder, depth) {
  const up = '../'.repeat(depth);
  return { whole: up + folder, files: up + folder + '/*' };
}

// Depths of the files that import: src/<folder>/x.ts is 1, src/<folder>/<sub>/x.ts is 2.
const depths = [1, 2, 3];

const escape = (text) => text.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');

/**
 * The lazy form of the same imports, `import('../sales/x')`, which no-restricted-imports
 * does not see: one selector per restricted path, the allowed files of its folder excepted.
 */
function lazyImportSelectors(restricted, allowed, message) {
  return restricted.map((path) => {
    if (!path.endsWith('/*')) return { selector: `ImportExpression[source.value=/^${escape(path)}$/]`, message };
    const folder = path.slice(0, -1);
    const spared = allowed.filter((p) => p.startsWith(folder)).map((p) => escape(p.slice(folder.length)) + '$');
    const except = spared.length ? `(?!${spared.join('|')})` : '';
    return { selector: `ImportExpression[source.value=/^${escape(folder)}${except}/]`, message };
  });
}

function boundaryRules(restricted, allowed, message) {
  return {
    'no-restricted-imports': ['error', { patterns: [{ group: [...restricted, ...allowed.map((p) => '!' + p)], message }] }],
    'no-restricted-syntax': ['error', ...lazyImportSelectors(restricted, allowed, message)],
  };
}

const appPaths = depths.flatMap((d) => [reach('app', d).whole, reach('app', d).files]);

const shellConfig = {
  files: ['src/shell/**/*.{ts,tsx}'],
  rules: boundaryRules(
    [...depths.flatMap((d) => features.flatMap((f) => [reach(f, d).whole, reach(f, d).files])), ...appPaths],
    [],
    'shell/ is the ground floor: it imports no feature folder and not the app root; hand it what it needs from above.',
  ),
};

const featureConfigs = features.map((feature) => ({
  files: [`src/${feature}/**/*.{ts,tsx}`],
  rules: boundaryRules(
    [...depths.flatMap((d) => features.filter((f) => f !== feature).map((f) => reach(f, d).files)), ...appPaths],
    [],
    "A feature folder reaches another only through its index (e.g. '../accounts'), and never the app root; shared code lives in shell/.",
  ),
}));

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module' },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      // An effect names everything it reacts to; what it only reads as it stands then
      // goes through useEffectEvent. One that truly must leave a dependency out says why
      // beside it and turns the rule off for that line alone.
      'react-hooks/exhaustive-deps': 'error',
      // A variable given its fallback before the `try` that sets it reads plainer than
      // the rule's rewrite.
      'no-useless-assignment': 'off',
      'preserve-caught-error': 'off',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  shellConfig,
  ...featureConfigs,
);
