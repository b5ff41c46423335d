import { describe, expect, it } from 'vitest';
import {
  chooseUnregistered,
  getStarted,
  gstinEntry,
  gstinHint,
  initialWizardForm,
  prefill,
  provisionRequest,
  summaryLines,
  wizardSettings,
  type GetStartedSteps,
  type WizardForm,
} from './wizardState';

const form = (changes: Partial<WizardForm> = {}): WizardForm => ({ ...initialWizardForm, ...changes });

describe('gstinEntry', () => {
  it.each([
    ['27aabcu9603r1zn', { gstin: '27AABCU9603R1ZN', gstinError: '', stateName: 'Maharashtra', stateCode: '27' }],
    ['07AADCS0472N1Z4', { gstin: '07AADCS0472N1Z4', gstinError: '', stateName: 'Delhi', stateCode: '07' }],
    // 14 characters: no check at all.
    ['27aabcu9603r1z', { gstin: '27AABCU9603R1Z', gstinError: '', stateName: '', stateCode: '' }],
    ['27AABCU9603R1ZNX', { gstin: '27AABCU9603R1ZNX', gstinError: '', stateName: '', stateCode: '' }],
    ['27AABCU9603R1AM', { gstin: '27AABCU9603R1AM', gstinError: 'Invalid GSTIN format', stateName: '', stateCode: '' }],
    ['25AABCU9603R1ZM', { gstin: '25AABCU9603R1ZM', gstinError: 'Invalid state code: 25', stateName: '', stateCode: '' }],
    ['99AABCU9603R1ZC', { gstin: '99AABCU9603R1ZC', gstinError: '', stateName: 'Centre Jurisdiction', stateCode: '99' }],
    ['27AABCU9603R1ZM', { gstin: '27AABCU9603R1ZM', gstinError: 'Invalid check digit', stateName: '', stateCode: '' }],
    ['', { gstin: '', gstinError: '', stateName: '', stateCode: '' }],
  ])('%j', (typed, expected) => {
    expect(gstinEntry(typed)).toEqual(expected);
  });

  it.each([
    ['27aabcu9603r1z', 'Format: 2-digit state code + 13 characters'],
    ['27aabcu9603r1zn', 'State: Maharashtra (27)'],
    ['25AABCU9603R1ZM', 'Invalid state code: 25'],
  ])('the hint under %j reads %j', (typed, hint) => {
    expect(gstinHint(gstinEntry(typed))).toBe(hint);
  });
});

describe('the settings stored at the end', () => {
  it('registered: the GST choices as made', () => {
    const registered = form({
      businessMode: 'restaurant',
      businessName: 'Udupi Corner',
      address: '4 Temple Road',
      phone: '9800000001',
      gstRegistered: true,
      ...gstinEntry('29aabcu9603r1zj'),
      taxNumber: 'TRN-1',
      defaultTaxRate: '5',
      priceIncludesGst: true,
    });
    expect(wizardSettings(registered)).toEqual({
      business_mode: 'restaurant',
      business_name: 'Udupi Corner',
      business_address: '4 Temple Road',
      business_phone: '9800000001',
      currency_symbol: '₹',
      business_gstin: '29AABCU9603R1ZJ',
      business_state_code: '29',
      business_tax_number: 'TRN-1',
      gst_enabled: 'true',
      default_tax_rate: '5',
      price_includes_gst: 'true',
      auto_round_off: 'true',
      setup_completed: 'true',
    });
  });

  it('Yes, round-off off, then No: GST off and the rate 0, the round-off choice kept', () => {
    let f = form({ gstRegistered: true, ...gstinEntry('27AABCU9603R1ZN'), priceIncludesGst: true, taxNumber: 'T' });
    f = chooseUnregistered({ ...f, autoRoundOff: false });
    expect(f.gstin).toBe('');
    expect(f.stateCode).toBe('');
    expect(f.taxNumber).toBe('T');
    expect(wizardSettings(f)).toMatchObject({
      business_gstin: '',
      business_state_code: '',
      business_tax_number: '',
      gst_enabled: 'false',
      default_tax_rate: '0',
      price_includes_gst: 'false',
      auto_round_off: 'false',
      setup_completed: 'true',
    });
  });

  it('an empty name is stored as My Business; a name of blanks as typed', () => {
    expect(wizardSettings(form()).business_name).toBe('My Business');
    expect(wizardSettings(form({ businessName: '  ' })).business_name).toBe('  ');
    expect(Object.keys(wizardSettings(form()))).toHaveLength(13);
  });

  it('registered with a GSTIN whose state is unknown stores no state code', () => {
    const f = form({ gstRegistered: true, ...gstinEntry('25AABCU9603R1ZM') });
    expect(wizardSettings(f)).toMatchObject({ business_gstin: '25AABCU9603R1ZM', business_state_code: '' });
  });
});

describe('provisionRequest', () => {
  const f = form({
    businessName: '',
    phone: '98',
    address: 'A',
    gstRegistered: true,
    ...gstinEntry('27AABCU9603R1ZN'),
    adminUsername: ' owner ',
    adminFullName: '',
    adminPassword: ' secret pass ',
  });

  it('sends the administrator as typed while nobody can sign in', () => {
    expect(provisionRequest(f, false)).toEqual({
      business: {
        business_name: 'My Business',
        business_address: 'A',
        business_phone: '98',
        business_gstin: '27AABCU9603R1ZN',
        business_state_code: '27',
        business_mode: 'retail',
      },
      admin: { username: ' owner ', full_name: '', password: ' secret pass ' },
    });
  });

  it('sends no administrator once a user exists, and no GSTIN when not registered', () => {
    const request = provisionRequest(chooseUnregistered(f), true);
    expect(request.admin).toBeNull();
    expect(request.business).toMatchObject({ business_gstin: '', business_state_code: '' });
    expect(request.business).not.toHaveProperty('business_email');
  });
});

describe('summaryLines', () => {
  it('registered, with phone, GSTIN and state', () => {
    const f = form({
      businessMode: 'retail_amc',
      businessName: 'Cool Air',
      phone: '9811111111',
      gstRegistered: true,
      ...gstinEntry('27AABCU9603R1ZN'),
      priceIncludesGst: true,
    });
    expect(summaryLines(f)).toEqual([
      ['Mode:', 'Retail + AMC'],
      ['Business:', 'Cool Air'],
      ['Phone:', '9811111111'],
      ['Currency:', '₹'],
      ['GST:', 'Enabled'],
      ['GSTIN:', '27AABCU9603R1ZN'],
      ['State:', 'Maharashtra (27)'],
      ['Default Tax Rate:', '18%'],
      ['Price Includes GST:', 'Yes'],
      ['Auto Round-off:', 'Yes'],
    ]);
  });

  it('not registered, no name and no phone', () => {
    expect(summaryLines(form({ gstRegistered: false, autoRoundOff: false }))).toEqual([
      ['Mode:', 'Retail Store'],
      ['Business:', 'My Business'],
      ['Currency:', '₹'],
      ['GST:', 'Disabled'],
      ['Auto Round-off:', 'No'],
    ]);
  });

  it('registered without a GSTIN shows neither GSTIN nor state', () => {
    const labels = summaryLines(form({ gstRegistered: true })).map(([label]) => label);
    expect(labels).not.toContain('GSTIN:');
    expect(labels).not.toContain('State:');
    expect(labels).toContain('Default Tax Rate:');
  });
});

describe('prefill', () => {
  it.each([
    ['', 'Stored', 'Stored'],
    ['Typed', 'Stored', 'Typed'],
    ['', '', ''],
    ['', undefined, ''],
  ])('field %j, stored %j gives %j', (current, stored, expected) => {
    expect(prefill(current, stored)).toBe(expected);
  });
});

describe('getStarted', () => {
  type Outcome = 'ok' | unknown;
  function steps(outcomes: { provision?: Outcome; settings?: Outcome; sample?: Outcome } = {}) {
    const log: string[] = [];
    const answer = (name: string, outcome: Outcome | undefined) => {
      log.push(name);
      return outcome === undefined || outcome === 'ok' ? Promise.resolve(null) : Promise.reject(outcome);
    };
    const s: GetStartedSteps = {
      provision: (business, admin) => answer(`provision ${business.business_name} ${admin ? admin.username : 'null'}`, outcomes.provision),
      updateSettings: async (map) => {
        await answer(`settings ${Object.keys(map).length} ${map.setup_completed}`, outcomes.settings);
      },
      loadSampleData: () => answer('sample', outcomes.sample),
      warn: (text) => log.push(`warn ${JSON.stringify(text)}`),
      administratorCreated: () => log.push('admin created'),
      sampleDataFailed: (text) => log.push(`sample failed ${text}`),
    };
    return { s, log };
  }
  const named = form({ businessName: 'Shop', adminUsername: 'owner', adminPassword: 'long-enough' });

  it('provisions first, then stores the settings, then loads the sample data', async () => {
    const { s, log } = steps();
    await getStarted({ ...named, loadSampleData: true }, false, s);
    expect(log).toEqual(['warn ""', 'provision Shop owner', 'admin created', 'settings 13 true', 'sample']);
  });

  it('a refused provisioning shows its text and writes nothing', async () => {
    for (const [reason, text] of [
      ['Password must be at least 8 characters', 'Password must be at least 8 characters'],
      [new Error('bridge gone'), 'bridge gone'],
      [{}, 'Setup could not be completed.'],
    ] as const) {
      const { s, log } = steps({ provision: reason });
      await getStarted({ ...named, loadSampleData: true }, false, s);
      expect(log).toEqual(['warn ""', 'provision Shop owner', `warn ${JSON.stringify(text)}`]);
    }
  });

  it('a refused settings write is shown after the administrator was marked created, and loads nothing', async () => {
    for (const [reason, text] of [
      ['Database is busy', 'Database is busy'],
      [{}, 'The settings could not be saved.'],
    ] as const) {
      const { s, log } = steps({ settings: reason });
      await getStarted({ ...named, loadSampleData: true }, false, s);
      expect(log).toEqual(['warn ""', 'provision Shop owner', 'admin created', 'settings 13 true', `warn ${JSON.stringify(text)}`]);
    }
  });

  it('with a user already there no administrator is sent', async () => {
    const { s, log } = steps();
    await getStarted(named, true, s);
    expect(log).toEqual(['warn ""', 'provision Shop null', 'settings 13 true']);
  });

  it('a failed sample load is handed on with its text', async () => {
    const { s, log } = steps({ sample: 'Sample data has already been loaded on this computer.' });
    await getStarted({ ...named, loadSampleData: true }, true, s);
    expect(log.at(-1)).toBe('sample failed Sample data has already been loaded on this computer.');
    const other = steps({ sample: 42 });
    await getStarted({ ...named, loadSampleData: true }, true, other.s);
    expect(other.log.at(-1)).toBe('sample failed Sample data could not be loaded.');
  });
});
