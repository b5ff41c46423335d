// @vitest-environment happy-dom
import { act, renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useSetupWizard, type SetupWizardCalls, type SetupWizardOptions } from './useSetupWizard';

function fakeCalls(changes: Partial<SetupWizardCalls['setup']> = {}) {
  const setup = {
    hasUsers: vi.fn(async () => false),
    provision: vi.fn(async () => null),
    loadSampleData: vi.fn(async () => null),
    ...changes,
  };
  return { setup: setup as typeof setup & SetupWizardCalls['setup'] };
}

function openWizard(calls: SetupWizardCalls, options: Partial<SetupWizardOptions> = {}) {
  const updateSettings = vi.fn(async (_settings: Record<string, string>) => {});
  const sampleDataFailed = vi.fn();
  const view = renderHook((props: Partial<SetupWizardOptions>) =>
    useSetupWizard({ calls, stored: {}, updateSettings, sampleDataFailed, ...options, ...props }),
  );
  return { ...view, updateSettings, sampleDataFailed };
}

describe('useSetupWizard', () => {
  it('asks for the administrator until the back end says a user exists; a failed ask keeps asking', async () => {
    for (const [hasUsers, expected] of [
      [vi.fn(async () => true), true],
      [vi.fn(async () => false), false],
      [vi.fn(() => Promise.reject('Database is busy')), false],
    ] as const) {
      const calls = fakeCalls({ hasUsers });
      const view = openWizard(calls);
      await waitFor(() => expect(hasUsers).toHaveBeenCalledTimes(1));
      await act(async () => {});
      expect(view.result.current.usersExist).toBe(expected);
      view.unmount();
    }
  });

  it('stored business details fill the fields still empty, never one already typed in', () => {
    const view = openWizard(fakeCalls());
    act(() => view.result.current.set('phone', '0821-111'));
    view.rerender({ stored: { business_name: 'Kiran Kirana', business_phone: '0821-999', business_address: '' } });
    expect(view.result.current.form).toMatchObject({ businessName: 'Kiran Kirana', phone: '0821-111', address: '' });
  });

  it('the GST step goes on only once answered; No clears the GSTIN typed under Yes', () => {
    const view = openWizard(fakeCalls());
    act(() => view.result.current.goTo(2));
    act(() => view.result.current.next());
    expect(view.result.current.step).toBe(2);
    act(() => view.result.current.set('gstRegistered', true));
    act(() => view.result.current.enterGstin('27aabcu9603r1zn'));
    expect(view.result.current.form).toMatchObject({ gstin: '27AABCU9603R1ZN', stateCode: '27', gstinError: '' });
    expect(view.result.current.registered).toBe(true);
    act(() => view.result.current.chooseUnregistered());
    expect(view.result.current.form).toMatchObject({ gstRegistered: false, gstin: '', stateCode: '', stateName: '' });
    act(() => view.result.current.next());
    expect(view.result.current.step).toBe(3);
  });

  it('Get Started provisions, then stores the settings and loads the sample data', async () => {
    const calls = fakeCalls();
    const view = openWizard(calls);
    act(() => {
      view.result.current.set('businessName', 'Nair Dhaba');
      view.result.current.set('adminUsername', 'meera');
      view.result.current.set('adminPassword', 'dhaba-pass-1');
      view.result.current.set('loadSampleData', true);
    });
    await act(() => view.result.current.start());
    expect(calls.setup.provision).toHaveBeenCalledWith(expect.objectContaining({ business_name: 'Nair Dhaba' }), {
      username: 'meera',
      full_name: '',
      password: 'dhaba-pass-1',
    });
    expect(view.updateSettings).toHaveBeenCalledWith(expect.objectContaining({ business_name: 'Nair Dhaba', setup_completed: 'true' }));
    expect(calls.setup.loadSampleData).toHaveBeenCalledTimes(1);
    expect(view.result.current.busy).toBe(false);
  });

  it('a refused settings write is warned on the last step, and a retry sends no second administrator', async () => {
    const calls = fakeCalls();
    const view = openWizard(calls);
    view.updateSettings.mockRejectedValueOnce('Database is busy');
    act(() => view.result.current.goTo(3));
    act(() => view.result.current.next());
    await waitFor(() => expect(view.result.current.warning).toBe('Database is busy'));
    expect(view.result.current.step).toBe(3);
    expect(view.result.current.busy).toBe(false);
    await act(() => view.result.current.start());
    expect(vi.mocked(calls.setup.provision).mock.calls.map(([, admin]) => admin)).toEqual([
      { username: '', full_name: '', password: '' },
      null,
    ]);
    expect(view.result.current.warning).toBe('');
  });
});
