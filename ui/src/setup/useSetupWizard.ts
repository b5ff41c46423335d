// The state of the first-run wizard and its calls: the step shown, the choices made,
// whether anybody can sign in yet, and Get Started with its warning. The rules are the
// plain functions of wizardState; the wizard's view only draws what this answers.
import { useEffect, useEffectEvent, useState } from 'react';
import type { Api } from '../shell/api';
import { chooseUnregistered, getStarted, gstinEntry, initialWizardForm, prefill, type WizardForm } from './wizardState';

/** The commands the wizard calls. */
export interface SetupWizardCalls {
  setup: Pick<Api['setup'], 'hasUsers' | 'provision' | 'loadSampleData'>;
}

export interface SetupWizardOptions {
  calls: SetupWizardCalls;
  /** The stored business details, which fill the fields still empty. */
  stored: { business_name?: string; business_phone?: string; business_address?: string };
  updateSettings: (settings: Record<string, string>) => Promise<void>;
  /** Where a failed sample load is told: the wizard is gone by the time it answers. */
  sampleDataFailed: (text: string) => void;
}

export const LAST_STEP = 3;

export function useSetupWizard({ calls, stored, updateSettings, sampleDataFailed }: SetupWizardOptions) {
  const [step, setStep] = useState(0);
  const [form, setForm] = useState<WizardForm>(() => ({ ...initialWizardForm }));
  const [usersExist, setUsersExist] = useState(false);
  const [warning, setWarning] = useState('');
  const [busy, setBusy] = useState(false);

  const set = <K extends keyof WizardForm>(key: K, value: WizardForm[K]) => setForm((current) => ({ ...current, [key]: value }));

  const askUsers = useEffectEvent(() => calls.setup.hasUsers());
  useEffect(() => {
    let live = true;
    askUsers().then(
      (reply) => {
        if (live && reply === true) setUsersExist(true);
      },
      () => {
        // Left false: the administrator fields stay, and provisioning says the rest.
      },
    );
    return () => {
      live = false;
    };
  }, []);

  const storedName = stored.business_name;
  const storedPhone = stored.business_phone;
  const storedAddress = stored.business_address;
  useEffect(() => {
    setForm((current) => {
      const next = {
        ...current,
        businessName: prefill(current.businessName, storedName),
        phone: prefill(current.phone, storedPhone),
        address: prefill(current.address, storedAddress),
      };
      return next.businessName === current.businessName && next.phone === current.phone && next.address === current.address
        ? current
        : next;
    });
  }, [storedName, storedPhone, storedAddress]);

  const start = async () => {
    setBusy(true);
    try {
      await getStarted(form, usersExist, {
        provision: (business, admin) => calls.setup.provision(business, admin),
        updateSettings,
        loadSampleData: () => calls.setup.loadSampleData(),
        warn: setWarning,
        administratorCreated: () => setUsersExist(true),
        sampleDataFailed,
      });
    } finally {
      setBusy(false);
    }
  };

  /** Next, as its button goes: the GST step needs its answer, the last one starts. */
  const next = () => {
    if (step === 2 && form.gstRegistered === null) return;
    if (step < LAST_STEP) setStep(step + 1);
    else if (!busy) void start();
  };

  return {
    step,
    goTo: setStep,
    form,
    set,
    /** A change of the GSTIN field, checked as it is typed. */
    enterGstin: (typed: string) => setForm((current) => ({ ...current, ...gstinEntry(typed) })),
    /** Answering No to the registration. */
    chooseUnregistered: () => setForm(chooseUnregistered),
    registered: form.gstRegistered === true,
    usersExist,
    warning,
    busy,
    next,
    start,
  };
}
