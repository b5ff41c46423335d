import { describe, expect, it } from 'vitest';
import { categoryText, connectedSentence, countApps, visibleApps, type AppIntegration } from './appsRules';
import { countCaption } from './dates';

const catalogue: [string, string, string][] = [
  ['quickbooks', 'QuickBooks', 'accounting'],
  ['tally', 'Tally', 'accounting'],
  ['zoho-books', 'Zoho Books', 'accounting'],
  ['google-analytics', 'Google Analytics', 'analytics'],
  ['mixpanel', 'Mixpanel', 'analytics'],
  ['email-smtp', 'Email (SMTP)', 'communication'],
  ['sms-gateway', 'SMS Gateway', 'communication'],
  ['whatsapp', 'WhatsApp Business', 'communication'],
  ['payu', 'PayU', 'payment'],
  ['phonepe', 'PhonePe Business', 'payment'],
  ['razorpay', 'Razorpay', 'payment'],
  ['stripe', 'Stripe', 'payment'],
  ['bluedart', 'Blue Dart', 'shipping'],
  ['delhivery', 'Delhivery', 'shipping'],
  ['shiprocket', 'Shiprocket', 'shipping'],
];
const apps = (connected: string[] = []): AppIntegration[] =>
  catalogue.map(([id, name, category]) => ({
    id,
    name,
    description: `About ${name}; pays well`,
    icon: category,
    category,
    is_connected: connected.includes(id),
    connected_at: connected.includes(id) ? '2025-06-01 10:00:00' : null,
  }));

const names = (list: AppIntegration[]) => list.map((a) => a.name);

describe('counts and the header', () => {
  it.each([
    [[], { all: 15, connected: 0, notConnected: 15 }, 'Connect third-party services to extend your POS capabilities. 0 apps connected.'],
    [
      ['tally'],
      { all: 15, connected: 1, notConnected: 14 },
      'Connect third-party services to extend your POS capabilities. 1 app connected.',
    ],
    [
      ['tally', 'payu'],
      { all: 15, connected: 2, notConnected: 13 },
      'Connect third-party services to extend your POS capabilities. 2 apps connected.',
    ],
  ])('connected %j', (connected, counts, sentence) => {
    expect(countApps(apps(connected))).toEqual(counts);
    expect(connectedSentence(counts.connected)).toBe(sentence);
  });

  it('an empty catalogue counts nothing', () => {
    expect(countApps([])).toEqual({ all: 0, connected: 0, notConnected: 0 });
  });
});

describe('what is shown', () => {
  it('every entry, by name in the locale order whatever order came', () => {
    expect(names(visibleApps(apps(), 'all', 'all', ''))).toEqual([
      'Blue Dart',
      'Delhivery',
      'Email (SMTP)',
      'Google Analytics',
      'Mixpanel',
      'PayU',
      'PhonePe Business',
      'QuickBooks',
      'Razorpay',
      'Shiprocket',
      'SMS Gateway',
      'Stripe',
      'Tally',
      'WhatsApp Business',
      'Zoho Books',
    ]);
  });

  it.each([
    ['all', 'all', 'pay', ['PayU', 'Razorpay']],
    ['all', 'all', 'PAY', ['PayU', 'Razorpay']],
    ['connected', 'shipping', '', []],
    ['connected', 'all', '', ['Tally']],
    ['not-connected', 'accounting', '', ['QuickBooks', 'Zoho Books']],
    ['all', 'analytics', '', ['Google Analytics', 'Mixpanel']],
  ] as const)('connection %s, category %s, search %j', (connection, category, search, shown) => {
    expect(names(visibleApps(apps(['tally']), connection, category, search))).toEqual(shown);
  });

  it('captions and chip texts', () => {
    expect(countCaption(0, 'app')).toBe('0 apps');
    expect(countCaption(1, 'app')).toBe('1 app');
    expect(categoryText('payment')).toBe('Payment');
    expect(categoryText('')).toBe('');
  });
});
