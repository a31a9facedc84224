import type { LanguageCode, Namespace } from './languages';

/** A namespace's texts: nested objects by the dotted key path, leaves are texts. */
export interface TextTree {
  [name: string]: string | TextTree;
}

export type CatalogueResources = Partial<Record<LanguageCode, Partial<Record<Namespace, TextTree>>>>;

// Every locales/<language>/<namespace>.json is bundled; nothing is fetched later.
const files = import.meta.glob<TextTree>('./locales/*/*.json', { eager: true, import: 'default' });

function joinFiles(entries: Record<string, TextTree>): CatalogueResources {
  const joined: Record<string, Record<string, TextTree>> = {};
  for (const [path, texts] of Object.entries(entries)) {
    const match = /\.\/locales\/([^/]+)\/([^/]+)\.json$/.exec(path);
    if (!match) continue;
    const [, language, namespace] = match;
    (joined[language] ??= {})[namespace] = texts;
  }
  return joined as CatalogueResources;
}

export const resources: CatalogueResources = joinFiles(files);
