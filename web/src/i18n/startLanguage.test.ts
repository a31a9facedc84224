import { afterEach, describe, expect, it, vi } from 'vitest';
import { chooseStartLanguage, detectUiLanguage } from './startLanguage';

function storageWith(value: string | null) {
  return { getItem: (key: string) => (key === 'quorvane-settings' ? value : null) };
}

const settings = (language: unknown) => JSON.stringify({ state: { language }, version: 16 });

describe('start language', () => {
  it.each([
    ['a browser tag pt-BR with no stored language', storageWith(null), 'pt-BR', 'pt'],
    ['an unlisted browser language', storageWith(null), 'sv-SE', 'en'],
    ['a stored language over the browser', storageWith(settings('fr')), 'de-DE', 'fr'],
    ['stored Vietnamese', storageWith(settings('vi')), 'en-US', 'vi'],
    ['an unknown stored code', storageWith(settings('xx')), 'de', 'de'],
    ['a stored language that is not a text', storageWith(settings(7)), 'ja-JP', 'ja'],
    ['a stored region tag', storageWith(settings('pt-BR')), 'ko', 'ko'],
    ['stored text that is not JSON', storageWith('{not json'), 'ru-RU', 'ru'],
    ['stored JSON null', storageWith('null'), 'it', 'it'],
    ['settings without state', storageWith('{"version":16}'), 'nl-BE', 'nl'],
    ['no local storage', null, 'uk-UA', 'uk'],
    ['no storage and no browser', null, undefined, 'en'],
    ['an empty browser tag', storageWith(null), '', 'en'],
  ])('%s', (_case, storage, browserTag, expected) => {
    expect(chooseStartLanguage({ storage, browserTag })).toBe(expected);
  });

  it('detects when reading local storage throws', () => {
    const storage = {
      getItem: () => {
        throw new Error('SecurityError');
      },
    };
    expect(chooseStartLanguage({ storage, browserTag: 'th-TH' })).toBe('th');
  });

  it.each([
    ['zh-TW', 'zh'], ['zh-Hans-CN', 'zh'], ['ja', 'ja'], ['ko-KR', 'ko'], ['es-419', 'es'], ['fr-CA', 'fr'],
    ['tr-TR', 'tr'], ['ar-EG', 'ar'], ['hi-IN', 'hi'], ['id-ID', 'id'], ['pl-PL', 'pl'], ['vi-VN', 'vi'],
    ['en-GB', 'en'], ['nb-NO', 'en'], [undefined, 'en'],
  ])('detects %s as %s', (tag, expected) => {
    expect(detectUiLanguage(tag)).toBe(expected);
  });
});

describe('catalogue start-up', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.resetModules();
  });

  async function loadCatalogue(stored: string, browserTag: string) {
    localStorage.setItem('quorvane-settings', stored);
    vi.stubGlobal('navigator', { language: browserTag });
    vi.resetModules();
    return (await import('./index')).default;
  }

  it('starts in the stored language', async () => {
    const i18n = await loadCatalogue(settings('vi'), 'de-DE');
    expect(i18n.language).toBe('vi');
    expect(i18n.t('save')).toBe('Lưu');
  });

  it('starts in the browser language when nothing usable is stored', async () => {
    const i18n = await loadCatalogue('garbage', 'sv-SE');
    expect(i18n.language).toBe('en');
    expect(i18n.t('toolbar:captureRegion')).toBe('Capture Region');
  });
});
