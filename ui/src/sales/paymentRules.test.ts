import { describe, expect, test } from 'vitest';
import { amountHelp, amountProblem, amountTyped, methodLabel, owedText, referenceToSend, SUB_PAISA, takeButtonText } from './paymentRules';

describe('amountTyped', () => {
  test.each([
    ['300.00', 300],
    ['12abc', 12],
    ['abc', 0],
    ['', 0],
    [' 45.5', 45.5],
    ['-5', -5],
  ])('"%s" is %s', (text, amount) => {
    expect(amountTyped(text)).toBe(amount);
  });
});

describe('amountProblem', () => {
  test.each([
    ['100', ''],
    ['277.20', ''],
    ['277.2', ''],
    ['0.01', ''],
    ['1234567.89', ''],
    ['12abc', ''],
    ['', ''],
    ['0', ''],
    ['277.20100', SUB_PAISA],
    ['277.201', SUB_PAISA],
    ['0.005', SUB_PAISA],
    ['1e-3', SUB_PAISA],
    ['12.345abc', SUB_PAISA],
  ])('"%s": "%s"', (text, problem) => {
    expect(amountProblem(text)).toBe(problem);
  });
});

describe('amountHelp', () => {
  test.each([
    ['300.00', 300, 'Settles the bill in full'],
    ['100', 300, '₹200.00 will still be owing'],
    ['400', 300, 'Settles the bill in full'],
    ['299.996', 300, 'Settles the bill in full'],
    ['299.99', 300, '₹0.01 will still be owing'],
    ['', 300, ''],
    ['0', 300, ''],
    ['abc', 300, ''],
  ])('"%s" against %s owed: "%s"', (text, due, help) => {
    expect(amountHelp(text, due, '₹')).toBe(help);
  });
});

describe('takeButtonText', () => {
  test.each([
    ['207.90', 'Take ₹207.90 (Enter)'],
    ['50.5', 'Take ₹50.50 (Enter)'],
    ['50.555', 'Take payment'],
    ['207.9050', 'Take payment'],
    ['', 'Take payment'],
    ['0', 'Take payment'],
    ['abc', 'Take payment'],
  ])('"%s": "%s"', (text, label) => {
    expect(takeButtonText(text, '₹')).toBe(label);
  });
});

describe('the rest of the dialog', () => {
  test.each([
    [300, '300.00'],
    [0, ''],
    [-2, ''],
  ])('owing %s starts the field at "%s"', (due, text) => {
    expect(owedText(due)).toBe(text);
  });

  test.each([
    ['  UTR123 ', 'UTR123'],
    ['', null],
    ['   ', null],
  ])('reference "%s" is sent as %j', (text, sent) => {
    expect(referenceToSend(text)).toBe(sent);
  });

  test.each([
    ['cash', 'Cash'],
    ['upi', 'UPI'],
    ['', ''],
  ])('%s reads %s', (method, label) => {
    expect(methodLabel(method)).toBe(label);
  });
});
