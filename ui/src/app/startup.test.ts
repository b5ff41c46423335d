// The start-up script is everything main.tsx reaches through static imports; React
// and the screens come later through import(). The sign-in card must stand before
// React, the router, the component library and its style engine are loaded, so none of
// them may be in it.
import { existsSync, readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { describe, expect, test } from 'vitest';

const src = resolve(import.meta.dirname, '..');

/** The static imports of a source file (not `import(...)`, not type-only ones). */
function staticImports(file: string): string[] {
  const text = readFileSync(file, 'utf8');
  const found: string[] = [];
  for (const m of text.matchAll(/^\s*(import|export)\s+(type\s+)?([^'";]*?\s+from\s+)?['"]([^'"]+)['"]/gm)) {
    if (m[2]) continue;
    found.push(m[4]);
  }
  return found;
}

function resolveLocal(from: string, spec: string): string {
  const base = resolve(dirname(from), spec);
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, `${base}/index.ts`, `${base}/index.tsx`]) {
    if (existsSync(candidate) && !candidate.endsWith('/') && /\.(ts|tsx|json)$/.test(candidate)) return candidate;
  }
  throw new Error(`cannot resolve ${spec} from ${from}`);
}

/** Every package the start-up script takes in, and the source files it holds. */
function startUpScript() {
  const files = new Set<string>();
  const packages = new Set<string>();
  const walk = (file: string) => {
    if (files.has(file)) return;
    files.add(file);
    if (file.endsWith('.json')) return;
    for (const spec of staticImports(file)) {
      if (spec.startsWith('.')) walk(resolveLocal(file, spec));
      else packages.add(spec);
    }
  };
  walk(resolve(src, 'main.tsx'));
  return { files, packages };
}

describe('the start-up script', () => {
  const { files, packages } = startUpScript();

  test('holds the sign-in card and not the screens', () => {
    const held = [...files].map((f) => f.slice(src.length + 1));
    expect(held).toEqual(expect.arrayContaining(['accounts/signInCard.ts', 'accounts/authState.ts']));
    for (const later of ['app/App.tsx', 'app/start.tsx', 'app/routes.tsx', 'accounts/LoginPage.tsx', 'accounts/AuthContext.tsx'])
      expect(held).not.toContain(later);
  });

  test('takes in no package but the font files: no React, router, component library or style engine', () => {
    expect([...packages].filter((p) => !p.startsWith('@fontsource/'))).toEqual([]);
  });
});
