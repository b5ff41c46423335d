// UPI payment links and their QR codes, printed on receipts and table bills.

import QRCode from 'qrcode';
import { formatAmount } from './format';

export interface UpiPayment {
  /** The payee's UPI address ("" when none is set). */
  vpa: string;
  payeeName: string;
  amount: number;
  note?: string;
}

const VPA_PATTERN = /^[A-Za-z0-9_.-]{2,}@[A-Za-z]{2,}$/;

/** A UPI address: two or more of letters, digits, "_", ".", "-", then "@" and two or more letters. */
export function isValidVpa(vpa: string | null | undefined): boolean {
  return typeof vpa === 'string' && VPA_PATTERN.test(vpa.trim());
}

/**
 * "upi://pay?pa=…&pn=…&am=…&cu=INR[&tn=…]", form-encoded: letters, digits and
 * "*-._" stay, a blank becomes "+", everything else is percent-encoded UTF-8.
 */
export function buildUpiLink(payment: UpiPayment): string {
  const query = new URLSearchParams();
  query.append('pa', payment.vpa.trim());
  query.append('pn', payment.payeeName.trim());
  query.append('am', formatAmount(payment.amount));
  query.append('cu', 'INR');
  if (payment.note) query.append('tn', payment.note);
  return 'upi://pay?' + query.toString();
}

/** Whether a payment can carry a QR code at all. */
export function canPayByUpi(payment: UpiPayment): boolean {
  return (
    isValidVpa(payment.vpa) &&
    typeof payment.payeeName === 'string' &&
    payment.payeeName.trim() !== '' &&
    typeof payment.amount === 'number' &&
    payment.amount > 0
  );
}

/** The payment's QR code as a PNG data URL, or null when it cannot carry one. Never rejects. */
export async function upiQrDataUrl(payment: UpiPayment): Promise<string | null> {
  if (!canPayByUpi(payment)) return null;
  try {
    return await QRCode.toDataURL(buildUpiLink(payment), {
      errorCorrectionLevel: 'M',
      margin: 1,
      width: 220,
      type: 'image/png',
      color: { dark: '#000000', light: '#ffffff' },
    });
  } catch {
    return null;
  }
}
