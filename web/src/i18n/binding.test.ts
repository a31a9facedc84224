import { act, render, screen } from '@testing-library/react';
import { createElement } from 'react';
import { afterEach, expect, it } from 'vitest';
import { changeLanguage, useTranslation } from './index';

function CaptureButton() {
  const { t } = useTranslation(['toolbar', 'common']);
  return createElement('button', { title: t('common:cancel') }, t('captureRegion'));
}

afterEach(async () => {
  await changeLanguage('en');
});

it('re-renders components bound to the catalogue when the language changes', async () => {
  await changeLanguage('en');
  render(createElement(CaptureButton));
  expect(screen.getByRole('button').textContent).toBe('Capture Region');
  expect(screen.getByRole('button').title).toBe('Cancel');

  await act(() => changeLanguage('vi'));
  expect(screen.getByRole('button').textContent).toBe('Chụp vùng');
  expect(screen.getByRole('button').title).toBe('Hủy');
});
