import { describe, expect, it } from 'vitest';
import { LANGUAGE_CODES, NAMESPACES, type LanguageCode, type Namespace } from './languages';
import { resources, type TextTree } from './resources';

const ENGLISH_KEY_COUNTS: Record<Namespace, number> = {
  common: 22,
  toolbar: 184,
  modals: 242,
  canvas: 30,
  sidebar: 143,
  messages: 105,
};

// Keys added after the shorter languages were translated; those languages show English for them.
const ENGLISH_ONLY: Record<Namespace, string[]> = {
  common: [],
  toolbar: [
    'curvedArrow', 'lineStyle', 'lineStyleOptions.dashed', 'lineStyleOptions.dotted', 'lineStyleOptions.solid',
    'replaceWatermarkImage', 'resetWatermarkPosition', 'setAsDefault', 'showWatermark', 'uploadWatermarkImage',
    'watermark', 'watermarkAutoSize', 'watermarkMode', 'watermarkModes.single', 'watermarkModes.tile',
    'watermarkOpacity', 'watermarkPlaceholder', 'watermarkRotation', 'watermarkText', 'watermarkType',
    'watermarkTypes.image', 'watermarkTypes.text', 'watermarkUploadFailed',
  ],
  modals: ['monitorPicker.loadFailedMessage', 'monitorPicker.loadFailedTitle', 'monitorPicker.retry'],
  canvas: ['copyAndCloseWindow', 'copyAndCloseWindowShortcut'],
  sidebar: [
    'combineAddCurrent', 'combineAdded', 'combineAuto', 'combineClear', 'combineColumn', 'combineCreate',
    'combineCreated', 'combineCreating', 'combineEmpty', 'combineFailed', 'combineHint', 'combineItemMeta',
    'combineLimitReached', 'combineNeedTwo', 'combineNoImage', 'combineRemove', 'combineRow',
    'combineScreenshots', 'copyAndCloseWindow',
  ],
  messages: ['apiKeySaveFailed', 'imageCopiedToClipboardWindowWillHide'],
};

const COMPLETE_LANGUAGES: readonly LanguageCode[] = ['en', 'vi'];

function flatten(tree: TextTree, prefix = ''): Map<string, unknown> {
  const out = new Map<string, unknown>();
  for (const [name, value] of Object.entries(tree)) {
    if (value !== null && typeof value === 'object') {
      for (const [key, text] of flatten(value, `${prefix}${name}.`)) out.set(key, text);
    } else {
      out.set(`${prefix}${name}`, value);
    }
  }
  return out;
}

function texts(language: LanguageCode, namespace: Namespace): Map<string, unknown> {
  const tree = resources[language]?.[namespace];
  return tree ? flatten(tree) : new Map();
}

// {{name}} placeholders, plus single-brace tokens such as {target_lang} that users must see literally.
function tokens(text: string): string[] {
  return [...text.matchAll(/\{\{\s*([^{}]+?)\s*\}\}|\{([^{}]+)\}/g)].map((m) => (m[1] ? `{{${m[1]}}}` : `{${m[2]}}`)).sort();
}

const english = Object.fromEntries(NAMESPACES.map((ns) => [ns, texts('en', ns)])) as Record<Namespace, Map<string, unknown>>;
const written = LANGUAGE_CODES.filter((code) => resources[code] !== undefined);

describe('catalogue coverage', () => {
  it('holds English texts for every key, as plain non-empty texts', () => {
    for (const ns of NAMESPACES) {
      expect(english[ns].size, ns).toBe(ENGLISH_KEY_COUNTS[ns]);
      for (const [key, text] of english[ns]) {
        expect(typeof text === 'string' && text.trim() !== '', `en ${ns}:${key}`).toBe(true);
      }
    }
  });

  it('has no languages besides the catalogue languages', () => {
    for (const language of Object.keys(resources)) expect(LANGUAGE_CODES).toContain(language);
  });

  it.each(written.filter((code) => code !== 'en'))('%s has exactly the keys it should, all non-empty texts', (language) => {
    for (const ns of NAMESPACES) {
      expect(resources[language]?.[ns], `${language}/${ns}.json`).toBeDefined();
      const own = texts(language, ns);
      const gaps = COMPLETE_LANGUAGES.includes(language) ? [] : ENGLISH_ONLY[ns];
      const expected = [...english[ns].keys()].filter((key) => !gaps.includes(key)).sort();
      expect([...own.keys()].sort(), `${language} ${ns}`).toEqual(expected);
      for (const [key, text] of own) {
        expect(typeof text === 'string' && text.trim() !== '', `${language} ${ns}:${key}`).toBe(true);
      }
    }
  });

  it('lists 49 English-only keys, each of them an English key', () => {
    const all = NAMESPACES.flatMap((ns) => ENGLISH_ONLY[ns].map((key) => `${ns}:${key}`));
    expect(all).toHaveLength(49);
    for (const ns of NAMESPACES) for (const key of ENGLISH_ONLY[ns]) expect(english[ns].has(key), `${ns}:${key}`).toBe(true);
  });

  it.skipIf(written.length < LANGUAGE_CODES.length)('has all 114 language and namespace files', () => {
    const files = LANGUAGE_CODES.flatMap((code) => NAMESPACES.filter((ns) => resources[code]?.[ns]).map((ns) => `${code}/${ns}`));
    expect(files).toHaveLength(114);
  });
});

describe('placeholders', () => {
  it.each(written.filter((code) => code !== 'en'))('%s uses the same placeholders as English in every text', (language) => {
    const mismatches: string[] = [];
    for (const ns of NAMESPACES) {
      for (const [key, text] of texts(language, ns)) {
        const source = english[ns].get(key);
        if (typeof source !== 'string' || typeof text !== 'string') continue;
        if (tokens(source).join() !== tokens(text).join()) mismatches.push(`${ns}:${key} ${JSON.stringify(text)}`);
      }
    }
    expect(mismatches).toEqual([]);
  });
});
