import { afterEach, describe, expect, it } from 'vitest';
import { editLine, emptyLine, recomputeLine } from './lineRules';
import {
  activeStep,
  canSaveOrder,
  markAsLabel,
  nextStatus,
  orderDraft,
  orderFacts,
  orderLineCells,
  orderRequest,
  purchaseOrderDocument,
  purchaseOrderStatusColor,
  viewActions,
} from './orderRules';
import type { PurchaseOrder } from '../shell/records';

const originalTz = process.env.TZ;
afterEach(() => {
  process.env.TZ = originalTz;
});

const order = (changes: Partial<PurchaseOrder> = {}): PurchaseOrder => ({
  id: 5,
  po_number: 'PO-20250714-0001',
  party_id: 7,
  party_name: 'Acme Traders',
  user_id: 1,
  items: [
    {
      product_id: 1,
      product_name: 'Soap',
      hsn_code: '3401',
      quantity: 3,
      unit_price: 33.33,
      gst_rate: 18,
      gst_amount: 18,
      line_total: 117.99,
    },
    { product_id: 2, product_name: 'Rice', hsn_code: '', quantity: 2.5, unit_price: 40, gst_rate: 5, gst_amount: 5, line_total: 105 },
  ],
  subtotal: 199.99,
  tax_amount: 23,
  total: 222.99,
  status: 'draft',
  notes: 'Deliver before noon',
  expected_date: '2025-07-20',
  purchase_date: '2025-07-14 20:15:00',
  created_at: '2025-07-14 20:15:00',
  updated_at: '2025-07-14 20:15:00',
  ...changes,
});

describe('the status path', () => {
  it.each([
    // status, next, colour, step, cancel, "Mark as", convert
    ['draft', 'sent', 'default', 0, true, 'sent', false],
    ['sent', 'confirmed', 'info', 1, true, 'confirmed', false],
    ['confirmed', 'received', 'warning', 2, true, null, true],
    ['received', null, 'success', 3, false, null, false],
    ['cancelled', null, 'error', null, false, null, false],
    ['lost', null, 'default', -1, true, null, false],
  ])('%s', (status, next, colour, step, cancel, markAs, convert) => {
    expect(nextStatus(status)).toBe(next);
    expect(purchaseOrderStatusColor(status)).toBe(colour);
    expect(activeStep(status)).toBe(step);
    expect(viewActions(status)).toEqual({ cancel, markAs, convert });
  });

  it('button labels', () => {
    expect(markAsLabel('sent')).toBe('Mark as Sent');
    expect(markAsLabel('confirmed')).toBe('Mark as Confirmed');
  });
});

describe('the order dialog', () => {
  it('a new order starts blank with one line', () => {
    expect(orderDraft(null)).toEqual({ vendor: null, notes: '', expectedDate: '', lines: [emptyLine()] });
  });

  it('an edited order starts from its stored fields and amounts', () => {
    const draft = orderDraft(order());
    expect(draft.vendor).toEqual({ id: 7, name: 'Acme Traders' });
    expect(draft.expectedDate).toBe('2025-07-20');
    expect(draft.lines.map((l) => [l.product_id, l.tax_amount, l.line_total])).toEqual([
      [1, 18, 117.99],
      [2, 5, 105],
    ]);
  });

  it('an order without vendor, date or lines', () => {
    const draft = orderDraft(order({ party_id: 0, party_name: '', expected_date: null, notes: '', items: [] }));
    expect(draft).toEqual({ vendor: null, notes: '', expectedDate: '', lines: [emptyLine()] });
  });

  it.each([
    // vendor, lines with a product, draft allowed, send allowed
    [null, 0, false, false],
    [null, 1, true, false],
    [{ id: 7, name: 'Acme Traders' }, 0, false, false],
    [{ id: 7, name: 'Acme Traders' }, 1, true, true],
  ])('vendor %j, %s line(s) with a product', (vendor, withProduct, draft, send) => {
    const lines = withProduct ? [emptyLine(), { ...emptyLine(), product_id: 1 }] : [emptyLine()];
    const d = { vendor, notes: '', expectedDate: '', lines };
    expect(canSaveOrder(d, 'draft')).toBe(draft);
    expect(canSaveOrder(d, 'sent')).toBe(send);
  });

  it('sends the lines with a product, their totals and the tax as gst_amount', () => {
    const products = [{ id: 1, name: 'Soap', hsn_code: null, cost_price: 100, gst_rate: 18 }];
    const chosen = editLine({ ...emptyLine(), quantity: 3 }, 'product_id', 1, products);
    const blank = recomputeLine({ ...emptyLine(), quantity: 2, unit_price: 25, gst_rate: 18 });
    const sent = orderRequest({ vendor: null, notes: '', expectedDate: '', lines: [chosen, blank] }, 1, 'draft');
    expect(sent).toEqual({
      party_id: null,
      user_id: 1,
      subtotal: 300,
      tax_amount: 54,
      total: 354,
      status: 'draft',
      notes: null,
      expected_date: null,
      items: [
        { product_id: 1, product_name: 'Soap', hsn_code: '', quantity: 3, unit_price: 100, gst_rate: 18, gst_amount: 54, line_total: 354 },
      ],
    });
    const send = orderRequest(
      { vendor: { id: 7, name: 'Acme Traders' }, notes: 'Urgent', expectedDate: '2025-08-01', lines: [chosen] },
      2,
      'sent',
    );
    expect([send?.party_id, send?.status, send?.notes, send?.expected_date]).toEqual([7, 'sent', 'Urgent', '2025-08-01']);
    expect(orderRequest({ vendor: null, notes: '', expectedDate: '', lines: [chosen] }, 1, 'sent')).toBeNull();
  });
});

describe('the order view and its printout', () => {
  it('facts with a local creation date', () => {
    process.env.TZ = 'Asia/Kolkata';
    expect(orderFacts(order())).toEqual({
      left: [
        ['PO Number:', 'PO-20250714-0001'],
        ['Date:', '2025-07-15'],
        ['Expected:', '2025-07-20'],
      ],
      right: [
        ['Vendor:', 'Acme Traders'],
        ['Status:', 'DRAFT'],
        ['Notes:', 'Deliver before noon'],
      ],
    });
  });

  it('no vendor prints a dash; no expected date or notes, no line', () => {
    const facts = orderFacts(order({ party_name: '', expected_date: null, notes: '' }));
    expect(facts.left.map(([label]) => label)).toEqual(['PO Number:', 'Date:']);
    expect(facts.right).toEqual([
      ['Vendor:', '—'],
      ['Status:', 'DRAFT'],
    ]);
  });

  it('line cells', () => {
    expect(orderLineCells(order())).toEqual([
      ['1', 'Soap', '3401', '3', '33.33', '18%', '18.00', '117.99'],
      ['2', 'Rice', '—', '2.5', '40.00', '5%', '5.00', '105.00'],
    ]);
  });

  it('the document: a plain hyphen in the title, its own style sheet, the section as body', () => {
    const html = purchaseOrderDocument('PO-20250714-0001', '<div class="po-header">X</div>');
    expect(html).toContain('<title>Purchase Order - PO-20250714-0001</title>');
    expect(html).toContain('body { font-family: Arial, sans-serif; font-size: 13px; padding: 30px; max-width: 800px; margin: 0 auto; }');
    expect(html).toContain('th, td { border: 1px solid #ccc; padding: 6px 8px; text-align: left; font-size: 12px; }');
    expect(html).toContain('@media print { body { max-width: none; } }');
    expect(html).toContain('<body><div class="po-header">X</div></body>');
  });
});
