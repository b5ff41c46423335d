import { describe, expect, it } from 'vitest';
import { marginText, productSalesHistory, stockColour } from './productDetail';

describe('stockColour', () => {
  it.each([
    [true, 0, 10, '#C62828'],
    [true, 10, 10, '#E65100'],
    [true, 11, 10, '#2E7D32'],
    [false, -4, 10, '#2E7D32'],
  ])('tracked %j, stock %j, threshold %j', (track, stock, threshold, colour) => {
    expect(stockColour({ track_inventory: track, stock_quantity: stock, low_stock_threshold: threshold })).toBe(colour);
  });
});

describe('marginText', () => {
  it.each([
    [150, 100, '50.0%'],
    [100, 0, '--'],
    [100, -5, '--'],
    [90, 100, '-10.0%'],
    [10, 3, '233.3%'],
  ])('price %j cost %j', (price, cost, expected) => {
    expect(marginText({ price, cost_price: cost })).toBe(expected);
  });
});

describe('productSalesHistory', () => {
  const PRODUCT = 7;
  const sale = (id: number) => ({ id, invoice_number: `INV-${id}`, created_at: `2025-03-0${(id % 9) + 1} 10:00:00`, customer_name: null });
  const detail = (items: object[]) => ({ invoice_number: 'X', customer_name: 'Walk-in', items });

  it('keeps the first line of the product in each sale, newest first, and works out a missing total', async () => {
    const details: Record<number, unknown> = {
      3: detail([
        { product_id: PRODUCT, quantity: 2, unit_price: 15, line_total: 0 },
        { product_id: PRODUCT, quantity: 9, unit_price: 15, line_total: 135 },
      ]),
      2: detail([{ product_id: 99, quantity: 1, unit_price: 1, line_total: 1 }]),
      1: detail([{ product_id: PRODUCT, quantity: 1, unit_price: 20, line_total: 18 }]),
    };
    const rows = await productSalesHistory(
      PRODUCT,
      async (limit) => (limit === 200 ? [sale(3), sale(2), sale(1)] : []),
      async (id) => details[id],
    );
    expect(rows).toEqual([
      { saleId: 3, invoiceNumber: 'INV-3', date: '2025-03-04 10:00:00', quantity: 2, unitPrice: 15, total: 30, customerName: 'Walk-in' },
      { saleId: 1, invoiceNumber: 'INV-1', date: '2025-03-02 10:00:00', quantity: 1, unitPrice: 20, total: 18, customerName: 'Walk-in' },
    ]);
  });

  it('stops at 50 rows and asks for no more details', async () => {
    let asked = 0;
    const rows = await productSalesHistory(
      PRODUCT,
      async () => Array.from({ length: 200 }, (_, i) => sale(i + 1)),
      async () => {
        asked += 1;
        return detail([{ product_id: PRODUCT, quantity: 1, unit_price: 5, line_total: 5 }]);
      },
    );
    expect(rows).toHaveLength(50);
    expect(asked).toBe(50);
  });

  it('passes over a failing detail and gives nothing for a failing list', async () => {
    const rows = await productSalesHistory(
      PRODUCT,
      async () => [sale(2), sale(1)],
      async (id) => {
        if (id === 2) throw 'Database is busy';
        return detail([{ product_id: PRODUCT, quantity: 3, unit_price: 5 }]);
      },
    );
    expect(rows.map((r) => [r.saleId, r.total])).toEqual([[1, 15]]);
    expect(
      await productSalesHistory(
        PRODUCT,
        async () => {
          throw 'Command sales_get_all not found';
        },
        async () => null,
      ),
    ).toEqual([]);
  });
});
