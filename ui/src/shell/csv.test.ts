import { describe, expect, it } from 'vitest';
import { csvCell, csvText } from './csv';

describe('csvCell', () => {
  it.each([
    ['plain', '"plain"'],
    ['He said "no"', '"He said ""no"""'],
    ['=SUM(A1:A9)', `"'=SUM(A1:A9)"`],
    ['+91 98450', `"'+91 98450"`],
    ['-rotten', `"'-rotten"`],
    ['@cmd', `"'@cmd"`],
    ['\tTab', `"'\tTab"`],
    ['\rReturn', `"'\rReturn"`],
    ['-5', '"-5"'],
    ['+2.5', '"+2.5"'],
    ['-1e3', '"-1e3"'],
    ['', '""'],
    ['a,b\nc', '"a,b\nc"'],
  ])('%j is written %j', (value, expected) => {
    expect(csvCell(value)).toBe(expected);
  });
});

describe('csvText', () => {
  it('writes the header bare and the rows quoted, with no line feed after the last line', () => {
    expect(
      csvText(
        ['A', 'B'],
        [
          ['1', 'x,y'],
          ['=2', ''],
        ],
      ),
    ).toBe('A,B\n"1","x,y"\n"\'=2",""');
  });
  it('is the header alone without rows', () => {
    expect(csvText(['A', 'B'], [])).toBe('A,B');
  });
});
