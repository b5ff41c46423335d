// GST arithmetic shared by every screen, printout and report.
//
// The rounding rule of the whole page, stated once: an amount is rounded to
// cents by `round2`: times 100 in double precision, to the nearest integer with
// exact halves going up (toward +infinity), divided by 100. Taxes are rounded
// per component and per line; totals of tax are rounded from the unrounded
// components, so they can differ by a cent from the sum of rounded parts.

/** Rounds an amount to cents (the one rounding rule; see above). */
export function round2(amount: number): number {
  return Math.round(amount * 100) / 100;
}

export interface GstSplit {
  taxableAmount: number;
  cgstRate: number;
  cgstAmount: number;
  sgstRate: number;
  sgstAmount: number;
  igstRate: number;
  igstAmount: number;
  cessRate: number;
  cessAmount: number;
  totalTax: number;
}

export interface HsnSummaryRow {
  hsn_code: string;
  taxable_value: number;
  cgst_rate: number;
  cgst_amount: number;
  sgst_rate: number;
  sgst_amount: number;
  igst_rate: number;
  igst_amount: number;
  cess_amount: number;
  total_tax: number;
}

/** A cart line as the HSN summary reads it. */
export interface HsnLine {
  hsn_code?: string | null;
  unit_price: number;
  quantity: number;
  /** An amount off the line. */
  discount: number;
  gst_rate: number;
  cess_rate: number;
}

export type GstinCheck = { valid: false; error: string } | { valid: true; stateCode: string; stateName: string };

/** GST state codes and their names. */
export const gstStateNames: Readonly<Record<string, string>> = Object.freeze({
  '01': 'Jammu & Kashmir',
  '02': 'Himachal Pradesh',
  '03': 'Punjab',
  '04': 'Chandigarh',
  '05': 'Uttarakhand',
  '06': 'Haryana',
  '07': 'Delhi',
  '08': 'Rajasthan',
  '09': 'Uttar Pradesh',
  '10': 'Bihar',
  '11': 'Sikkim',
  '12': 'Arunachal Pradesh',
  '13': 'Nagaland',
  '14': 'Manipur',
  '15': 'Mizoram',
  '16': 'Tripura',
  '17': 'Meghalaya',
  '18': 'Assam',
  '19': 'West Bengal',
  '20': 'Jharkhand',
  '21': 'Odisha',
  '22': 'Chhattisgarh',
  '23': 'Madhya Pradesh',
  '24': 'Gujarat',
  '26': 'Dadra & Nagar Haveli and Daman & Diu',
  '27': 'Maharashtra',
  '28': 'Andhra Pradesh (Old)',
  '29': 'Karnataka',
  '30': 'Goa',
  '31': 'Lakshadweep',
  '32': 'Kerala',
  '33': 'Tamil Nadu',
  '34': 'Puducherry',
  '35': 'Andaman & Nicobar Islands',
  '36': 'Telangana',
  '37': 'Andhra Pradesh',
  '38': 'Ladakh',
  '97': 'Other Territory',
});

/** The first two characters of a GSTIN, or "" when there are fewer. */
export function stateCodeFromGstin(gstin: string | null | undefined): string {
  if (!gstin || gstin.length < 2) return '';
  return gstin.slice(0, 2);
}

/** True when both state codes are given and differ. */
export function isInterstateSupply(ownState: string | null | undefined, otherState: string | null | undefined): boolean {
  if (!ownState || !otherState) return false;
  return ownState !== otherState;
}

/** The amount without tax of a tax-inclusive amount. */
export function basePriceFromInclusive(amount: number, gstRate: number, cessRate: number): number {
  return round2(amount / (1 + (gstRate + cessRate) / 100));
}

/** Splits the tax on a taxable amount into CGST + SGST (intrastate) or IGST, plus cess. */
export function splitGst(taxable: number, gstRate: number, cessRate: number, interstate: boolean): GstSplit {
  const cess = taxable * (cessRate / 100);
  if (interstate) {
    const igst = taxable * (gstRate / 100);
    return {
      taxableAmount: taxable,
      cgstRate: 0,
      cgstAmount: 0,
      sgstRate: 0,
      sgstAmount: 0,
      igstRate: gstRate,
      igstAmount: round2(igst),
      cessRate,
      cessAmount: round2(cess),
      totalTax: round2(igst + cess),
    };
  }
  const half = gstRate / 2;
  const cgst = taxable * (half / 100);
  const sgst = taxable * (half / 100);
  return {
    taxableAmount: taxable,
    cgstRate: half,
    cgstAmount: round2(cgst),
    sgstRate: half,
    sgstAmount: round2(sgst),
    igstRate: 0,
    igstAmount: 0,
    cessRate,
    cessAmount: round2(cess),
    totalTax: round2(cgst + sgst + cess),
  };
}

/**
 * Tax summary by HSN code: one row per code and GST rate, in the order first
 * seen; lines without a code collect under "N/A". Amounts are rounded per
 * line, summed, and each sum rounded once more at the end.
 */
export function summariseByHsn(lines: readonly HsnLine[], interstate: boolean): HsnSummaryRow[] {
  const rows = new Map<string, HsnSummaryRow>();
  for (const line of lines) {
    const code = line.hsn_code ? line.hsn_code : 'N/A';
    const taxable = line.unit_price * line.quantity - line.discount;
    const s = splitGst(taxable, line.gst_rate, line.cess_rate, interstate);
    // The rate is part of the key: lines of one code at two rates are two rows.
    const key = JSON.stringify([code, line.gst_rate]);
    const row = rows.get(key);
    if (!row) {
      rows.set(key, {
        hsn_code: code,
        taxable_value: s.taxableAmount,
        cgst_rate: s.cgstRate,
        cgst_amount: s.cgstAmount,
        sgst_rate: s.sgstRate,
        sgst_amount: s.sgstAmount,
        igst_rate: s.igstRate,
        igst_amount: s.igstAmount,
        cess_amount: s.cessAmount,
        total_tax: s.totalTax,
      });
    } else {
      row.taxable_value += s.taxableAmount;
      row.cgst_amount += s.cgstAmount;
      row.sgst_amount += s.sgstAmount;
      row.igst_amount += s.igstAmount;
      row.cess_amount += s.cessAmount;
      row.total_tax += s.totalTax;
    }
  }
  return [...rows.values()].map((row) => ({
    ...row,
    taxable_value: round2(row.taxable_value),
    cgst_amount: round2(row.cgst_amount),
    sgst_amount: round2(row.sgst_amount),
    igst_amount: round2(row.igst_amount),
    cess_amount: round2(row.cess_amount),
    total_tax: round2(row.total_tax),
  }));
}

const GSTIN_PATTERN = /^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z]{1}[1-9A-Z]{1}Z[0-9A-Z]{1}$/;

/** Checks the form and state code of a GSTIN (the check digit is not verified). */
export function validateGstin(gstin: string | null | undefined): GstinCheck {
  if (!gstin) return { valid: false, error: 'GSTIN is required' };
  if (gstin.length !== 15) return { valid: false, error: 'GSTIN must be 15 characters' };
  if (!GSTIN_PATTERN.test(gstin)) return { valid: false, error: 'Invalid GSTIN format' };
  const stateCode = gstin.slice(0, 2);
  const stateName = Object.hasOwn(gstStateNames, stateCode) ? gstStateNames[stateCode] : undefined;
  if (stateName === undefined) return { valid: false, error: 'Invalid state code: ' + stateCode };
  return { valid: true, stateCode, stateName };
}
