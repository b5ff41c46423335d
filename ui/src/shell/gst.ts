// GST arithmetic shared by every screen, printout and report.
//
// The rounding rule of money on the whole page, stated once, and the documents'
// rule on both sides: an amount in whole paise is the exact value of the double
// rounded to two decimals, an exact tie going away from zero (what `toFixed(2)`
// prints). 11.235 is stored just below the half and is 11.23; 0.125 is an exact
// tie and is 0.13, -0.125 is -0.13. `printedPaise` answers the paise,
// `round2` the amount. Taxes are rounded per component and per line; totals of
// tax are rounded from the unrounded components, so they can differ by a paisa
// from the sum of rounded parts.

/** An amount in whole paise as the documents print it (the one rounding rule; see above). */
export function printedPaise(amount: number): number {
  // Beyond 10^15 a double holds no paise of its own; toFixed would write an exponent.
  if (!Number.isFinite(amount) || Math.abs(amount) >= 1e15) return Math.round(amount * 100);
  // The digits toFixed writes are the paise: no multiplication, so no binary noise.
  const paise = Number(Math.abs(amount).toFixed(2).replace('.', ''));
  return amount < 0 && paise !== 0 ? -paise : paise;
}

/** Rounds an amount to the paisa (the one rounding rule; see above). */
export function round2(amount: number): number {
  return printedPaise(amount) / 100;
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
  '99': 'Centre Jurisdiction',
});

/** The first two characters of a GSTIN without the blanks about it, or "" when there are fewer. */
export function stateCodeFromGstin(gstin: string | null | undefined): string {
  const written = (gstin ?? '').trim();
  if (written.length < 2) return '';
  return written.slice(0, 2);
}

/** The state a stored code names: without blanks, 25 (Daman & Diu, merged into 26) read as 26; "" for none. */
export function storedStateCode(code: string | null | undefined): string {
  const written = (code ?? '').trim();
  return written === '25' ? '26' : written;
}

/** Whether a code names a place of supply: a state of the table, never 99 (Centre Jurisdiction names a registration). */
export function isPlaceOfSupply(code: string | null | undefined): boolean {
  return !!code && code !== '99' && Object.hasOwn(gstStateNames, code);
}

/**
 * The state of supply, the one rule both the tax (IGST or CGST + SGST) and the printed
 * place of supply follow: the state of the customer's GSTIN when it is a valid one, else
 * the customer's stored state when it is a place of supply (01–38, or 97 Other Territory),
 * else the shop's own state ("" when the shop has none). A GSTIN is read as it is written,
 * trimmed and in capitals, and a state as `storedStateCode` reads it: older files and
 * other callers kept some otherwise.
 */
export function stateOfSupply(
  gstin: string | null | undefined,
  storedState: string | null | undefined,
  shopState: string | null | undefined,
): string {
  const written = (gstin ?? '').trim().toUpperCase();
  const check = written ? validateGstin(written) : null;
  if (check && check.valid && isPlaceOfSupply(check.stateCode)) return check.stateCode;
  const stored = storedStateCode(storedState);
  if (isPlaceOfSupply(stored)) return stored;
  return storedStateCode(shopState);
}

/** True when both state codes are given and name different states (`storedStateCode`). */
export function isInterstateSupply(ownState: string | null | undefined, otherState: string | null | undefined): boolean {
  const own = storedStateCode(ownState);
  const other = storedStateCode(otherState);
  if (!own || !other) return false;
  return own !== other;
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

/** One line's taxed figures as the HSN summary adds them up. */
export interface HsnEntry {
  hsn_code?: string | null;
  gst_rate: number;
  taxable: number;
  cgst: number;
  sgst: number;
  igst: number;
  cess: number;
  totalTax: number;
}

/**
 * Tax summary by HSN code: one row per code and GST rate, in the order first
 * seen; lines without a code collect under "N/A". Amounts are summed as given
 * and each sum rounded once at the end. Every printed HSN table goes through
 * here, from the cart or from a stored sale, so the two cannot group differently.
 */
export function hsnRows(entries: readonly HsnEntry[], interstate: boolean): HsnSummaryRow[] {
  const rows = new Map<string, HsnSummaryRow>();
  for (const entry of entries) {
    const code = entry.hsn_code ? entry.hsn_code : 'N/A';
    // The rate is part of the key: lines of one code at two rates are two rows.
    const key = JSON.stringify([code, entry.gst_rate]);
    let row = rows.get(key);
    if (!row) {
      row = {
        hsn_code: code,
        taxable_value: 0,
        cgst_rate: interstate ? 0 : entry.gst_rate / 2,
        cgst_amount: 0,
        sgst_rate: interstate ? 0 : entry.gst_rate / 2,
        sgst_amount: 0,
        igst_rate: interstate ? entry.gst_rate : 0,
        igst_amount: 0,
        cess_amount: 0,
        total_tax: 0,
      };
      rows.set(key, row);
    }
    row.taxable_value += entry.taxable;
    row.cgst_amount += entry.cgst;
    row.sgst_amount += entry.sgst;
    row.igst_amount += entry.igst;
    row.cess_amount += entry.cess;
    row.total_tax += entry.totalTax;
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

/** The HSN summary of cart lines, each line taxed by `splitGst` (amounts rounded per line). */
export function summariseByHsn(lines: readonly HsnLine[], interstate: boolean): HsnSummaryRow[] {
  return hsnRows(
    lines.map((line) => {
      const s = splitGst(line.unit_price * line.quantity - line.discount, line.gst_rate, line.cess_rate, interstate);
      return {
        hsn_code: line.hsn_code,
        gst_rate: line.gst_rate,
        taxable: s.taxableAmount,
        cgst: s.cgstAmount,
        sgst: s.sgstAmount,
        igst: s.igstAmount,
        cess: s.cessAmount,
        totalTax: s.totalTax,
      };
    }),
    interstate,
  );
}

/**
 * What a printed total holds beyond its printed parts (each signed as it enters the
 * total: a discount negative), to the paisa: the line that makes a totals block add up.
 */
export function printedDifference(total: number, parts: readonly number[]): number {
  let paise = printedPaise(total);
  for (const part of parts) paise -= printedPaise(part);
  return paise / 100;
}

/** The label of the line that closes a printed block when nothing was rounded to the rupee. */
export const ROUNDING_DIFFERENCE = 'Rounding difference';

/**
 * The amount of the line that makes printed parts add up to their printed total,
 * signed ("+₹0.01", "-₹0.01"), or null when they already do.
 */
export function roundingDifferenceText(total: number, parts: readonly number[], symbol: string): string | null {
  const difference = printedDifference(total, parts);
  if (difference === 0) return null;
  return (difference > 0 ? '+' : '-') + symbol + Math.abs(difference).toFixed(2);
}

const GSTIN_PATTERN = /^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z]{1}[1-9A-Z]{1}Z[0-9A-Z]{1}$/;
const GSTIN_ALPHABET = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ';

/**
 * The check character of the first fourteen characters of a GSTIN (mod 36): each
 * character's value is weighted 1, 2, 1, 2, …, the weighted value's base-36 digits are
 * added, and the check is what takes the sum to a multiple of 36.
 */
function gstinCheckCharacter(first14: string): string {
  let sum = 0;
  for (let i = 0; i < 14; i++) {
    const weighted = GSTIN_ALPHABET.indexOf(first14[i]) * (i % 2 === 0 ? 1 : 2);
    sum += Math.floor(weighted / 36) + (weighted % 36);
  }
  return GSTIN_ALPHABET[(36 - (sum % 36)) % 36];
}

/** Checks the form, the state code and the check character of a GSTIN. */
export function validateGstin(gstin: string | null | undefined): GstinCheck {
  if (!gstin) return { valid: false, error: 'GSTIN is required' };
  if (gstin.length !== 15) return { valid: false, error: 'GSTIN must be 15 characters' };
  if (!GSTIN_PATTERN.test(gstin)) return { valid: false, error: 'Invalid GSTIN format' };
  const stateCode = gstin.slice(0, 2);
  const stateName = Object.hasOwn(gstStateNames, stateCode) ? gstStateNames[stateCode] : undefined;
  if (stateName === undefined) return { valid: false, error: 'Invalid state code: ' + stateCode };
  // Half of all one-character typos keep the form; the check character catches them.
  if (gstinCheckCharacter(gstin) !== gstin[14]) return { valid: false, error: 'Invalid check digit' };
  return { valid: true, stateCode, stateName };
}
