import { beforeEach, describe, expect, it } from 'vitest';
import i18n, { changeLanguage } from './index';
import { LANGUAGE_CODES } from './languages';
import { resources } from './resources';

beforeEach(async () => {
  await changeLanguage('en');
});

describe('lookup', () => {
  it.each([
    ['toolbar:gifFrames', { count: 1 }, '1 frames'],
    ['toolbar:gifFrames', { count: 12 }, '12 frames'],
    ['sidebar:relativeTime.minutesAgo', { count: 5 }, '5m ago'],
    ['messages:delaySeconds', { count: 3 }, '3s'],
    ['messages:imageSavedTo', { filename: 'shot.png' }, 'Image saved to shot.png'],
    ['sidebar:noWallpapersFoundFor', { query: 'sunset' }, 'No wallpapers found for "sunset"'],
    ['modals:settings.gifRecording.memoryEstimate', { mb: 120, frames: 100 }, 'Estimated memory: ~120MB for 100 frames'],
  ])('%s with %o gives %s', (key, values, expected) => {
    expect(i18n.t(key, values)).toBe(expected);
  });

  it('keeps a placeholder whose value is missing', () => {
    expect(i18n.t('toolbar:gifFrames')).toBe('{{count}} frames');
    expect(i18n.t('modals:settings.toast.shortcutUpdatedBody', { shortcut: 'Copy' })).toBe('Copy set to {{value}}');
  });

  it('shows single braces literally', () => {
    expect(i18n.t('modals:settings.translation.customPromptHint')).toBe(
      'Leave empty to use default. Use {target_lang} as placeholder.',
    );
  });

  it('inserts values without HTML escaping', () => {
    const value = '<img src=x onerror="alert(1)"> & \'q\'';
    expect(i18n.t('messages:ocrErrorDetail', { error: value })).toBe(`OCR Error: ${value}`);
  });

  it('looks a key without namespace up in common', () => {
    expect(i18n.t('cancel')).toBe('Cancel');
    expect(i18n.t('branding.productAttribution')).toMatch(/^A product of \S+\.\S+$/);
  });

  it('falls back to the default text, then to the key, for keys no language has', async () => {
    for (const code of ['en', 'vi'] as const) {
      await changeLanguage(code);
      expect(i18n.t('messages:captureCancelled', 'Capture cancelled')).toBe('Capture cancelled');
      expect(i18n.t('messages:captureInProgress', { defaultValue: 'Capture in progress' })).toBe('Capture in progress');
      expect(i18n.t('messages:noSuchKey')).toBe('noSuchKey');
    }
  });

  it('switches language at once', async () => {
    await changeLanguage('vi');
    expect(i18n.language).toBe('vi');
    expect(i18n.t('toolbar:captureRegion')).toBe('Chụp vùng');
    expect(i18n.t('sidebar:combineScreenshots')).toBe('Ghép ảnh chụp');
  });
});

const shorter = LANGUAGE_CODES.filter((code) => code !== 'en' && code !== 'vi' && resources[code] !== undefined);

describe.skipIf(shorter.length === 0)('languages without the newer keys', () => {
  it.each(shorter)('%s shows English for the newer keys and its own text otherwise', async (code) => {
    await changeLanguage(code);
    expect(i18n.t('toolbar:watermark')).toBe('Watermark');
    expect(i18n.t('modals:monitorPicker.retry')).toBe('Retry');
    expect(i18n.t('canvas:copyAndCloseWindowShortcut')).toBe('Copy and close window (⌘C / Ctrl+C)');
    expect(i18n.t('sidebar:combineAdded', { count: 2 })).toBe('Added screenshot 2.');
    expect(i18n.t('messages:imageCopiedToClipboardWindowWillHide')).toBe('Image copied to clipboard. This window will close.');
    expect(i18n.t('toolbar:captureRegion')).toBe(resources[code]?.toolbar?.captureRegion);
    expect(i18n.t('toolbar:captureRegion')).not.toBe('Capture Region');
  });
});
