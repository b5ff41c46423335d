import { describe, expect, it } from 'vitest';
import { confirmMismatch, emptyUserForm, profileSave, userDialogRequest, userFormProblems } from './accountForms';

describe('userDialogRequest', () => {
  const filled = { username: 'bina', password: 'pw', full_name: 'Bina', role: 'manager' };

  it.each([
    ['a blank full name', { ...filled, full_name: '   ' }, null],
    ['a blank user name', { ...filled, username: '  ' }, null],
    ['an empty password', { ...filled, password: '' }, null],
    ['the empty form', emptyUserForm, null],
  ])('adding with %s does nothing', (_, form, expected) => {
    expect(userDialogRequest(form, null)).toBe(expected);
  });

  it('adds with the fields as typed', () => {
    const form = { username: ' bina ', password: ' p ', full_name: ' Bina ', role: 'cashier' };
    expect(userDialogRequest(form, null)).toEqual({ kind: 'create', data: form });
  });

  it('edits without the password when the field is empty', () => {
    expect(userDialogRequest({ ...filled, password: '' }, 7)).toEqual({
      kind: 'update',
      id: 7,
      fields: { fullName: 'Bina', role: 'manager' },
    });
    expect(userDialogRequest({ ...filled, password: 'new' }, 7)).toEqual({
      kind: 'update',
      id: 7,
      fields: { fullName: 'Bina', role: 'manager', password: 'new' },
    });
    expect(userDialogRequest({ ...filled, full_name: ' ' }, 7)).toBeNull();
  });
});

describe('userFormProblems', () => {
  const filled = { username: 'bina', password: 'pw', full_name: 'Bina', role: 'manager' };

  it.each([
    ['the complete form', filled, null, {}],
    ['a password of blanks', { ...filled, password: '  ' }, null, {}],
    ['a blank full name', { ...filled, full_name: ' ' }, null, { full_name: 'Full name is required' }],
    ['a blank user name', { ...filled, username: '\t' }, null, { username: 'Username is required' }],
    ['an empty password', { ...filled, password: '' }, null, { password: 'Password is required' }],
    [
      'the empty form',
      emptyUserForm,
      null,
      { full_name: 'Full name is required', username: 'Username is required', password: 'Password is required' },
    ],
    ['an edit with an empty password and user name', { ...filled, username: '', password: '' }, 7, {}],
    ['an edit with a blank full name', { ...filled, full_name: '' }, 7, { full_name: 'Full name is required' }],
  ])('%s', (_, form, editingId, expected) => {
    expect(userFormProblems(form, editingId)).toEqual(expected);
  });
});

describe('profileSave', () => {
  const form = (currentPassword: string, newPassword: string, confirmPassword: string) => ({
    fullName: 'Asha',
    currentPassword,
    newPassword,
    confirmPassword,
  });

  it.each([
    [form('', 'abcd', 'abcd'), 'Current password is required to change password', 'currentPassword'],
    [form('', '', 'x'), 'Current password is required to change password', 'currentPassword'],
    [form('old', 'abcd', 'abce'), 'New password and confirm password do not match', 'confirmPassword'],
    [form('old', 'abc', 'abc'), 'New password must be at least 4 characters', 'newPassword'],
    [form('old', '', ''), 'New password must be at least 4 characters', 'newPassword'],
  ])('%j gives %j on %s', (f, error, field) => {
    expect(profileSave(f)).toEqual({ error, field });
  });

  it('saves the full name alone when no password field is filled in', () => {
    expect(profileSave({ ...form('', '', ''), fullName: '' })).toEqual({ fields: { fullName: '' } });
  });

  it('sends the new password with the current one', () => {
    expect(profileSave(form('old', 'abcd', 'abcd'))).toEqual({
      fields: { fullName: 'Asha', password: 'abcd', currentPassword: 'old' },
    });
  });

  it('marks the confirmation only while it is filled in and differs', () => {
    expect(confirmMismatch(form('', 'abcd', ''))).toBe(false);
    expect(confirmMismatch(form('', 'abcd', 'abc'))).toBe(true);
    expect(confirmMismatch(form('', 'abcd', 'abcd'))).toBe(false);
  });
});
