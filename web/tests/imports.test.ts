import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

// The page's modules form no import circle, type imports included: a circle makes the order in
// which modules start matter and ties folders together that should stand on one another.

const root = resolve(dirname(new URL(import.meta.url).pathname), '../logic');

function modules(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return modules(path);
    return name.endsWith('.ts') && !/\.(test|bench|d)\.ts$/.test(name) ? [path] : [];
  });
}

const specifier = /(?:^|\n)\s*(?:import|export)\b[^;'"]*?from\s+['"](\.[^'"]+)['"]/g;

function importsOf(path: string, known: ReadonlySet<string>): string[] {
  const text = readFileSync(path, 'utf8');
  return [...text.matchAll(specifier)].flatMap((match) => {
    const target = resolve(dirname(path), match[1] ?? '');
    return [`${target}.ts`, join(target, 'index.ts')].filter((file) => known.has(file)).slice(0, 1);
  });
}

/** Every group of modules that import one another round, each as sorted paths below web/logic. */
function circles(): string[][] {
  const files = modules(root);
  const known = new Set(files);
  const edges = new Map(files.map((file) => [file, importsOf(file, known)]));
  // Tarjan's strongly connected components; a component of two or more modules is a circle.
  let counter = 0;
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const found: string[][] = [];
  const visit = (file: string): void => {
    index.set(file, counter);
    low.set(file, counter);
    counter += 1;
    stack.push(file);
    onStack.add(file);
    for (const next of edges.get(file) ?? []) {
      if (!index.has(next)) {
        visit(next);
        low.set(file, Math.min(low.get(file) ?? 0, low.get(next) ?? 0));
      } else if (onStack.has(next)) {
        low.set(file, Math.min(low.get(file) ?? 0, index.get(next) ?? 0));
      }
    }
    if (low.get(file) !== index.get(file)) return;
    const component: string[] = [];
    for (;;) {
      const member = stack.pop();
      if (member === undefined) break;
      onStack.delete(member);
      component.push(relative(root, member));
      if (member === file) break;
    }
    if (component.length > 1) found.push(component.sort());
  };
  for (const file of files) if (!index.has(file)) visit(file);
  return found;
}

// Folders of one page each; they stand on the shared folders (plant, records, frame, host …)
// and never on one another, so a page can change without reaching into its neighbours.
const pageFolders = ['costing', 'tracking', 'settings'];

/** "tracking/x.ts → costing/y.ts" for every import from one page folder into another. */
function crossPageImports(): string[] {
  const files = modules(root);
  const known = new Set(files);
  const folderOf = (file: string): string => relative(root, file).split('/')[0] ?? '';
  return files.flatMap((file) =>
    importsOf(file, known)
      .filter((target) => {
        const [from, to] = [folderOf(file), folderOf(target)];
        return from !== to && pageFolders.includes(from) && pageFolders.includes(to);
      })
      .map((target) => `${relative(root, file)} → ${relative(root, target)}`),
  );
}

describe('page modules', () => {
  it('import one another in no circle', () => {
    expect(circles()).toEqual([]);
  });

  it('never import from another page folder', () => {
    expect(crossPageImports()).toEqual([]);
  });
});
