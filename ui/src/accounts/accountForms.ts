// What the user dialog and the profile form send, decided apart from the screens.

export interface UserForm {
  username: string;
  password: string;
  full_name: string;
  role: string;
}

export const emptyUserForm: UserForm = { username: '', password: '', full_name: '', role: 'cashier' };

export type UserDialogRequest =
  { kind: 'create'; data: UserForm } | { kind: 'update'; id: number; fields: { fullName: string; role: string; password?: string } };

/** Each required field of the user dialog that is left empty, with what to say under it. */
export type UserFormProblems = Partial<Record<'full_name' | 'username' | 'password', string>>;

/**
 * The empty required fields: the full name always, the user name and the password when
 * adding. Blanks alone count as empty, except in a password, which is taken as typed.
 */
export function userFormProblems(form: UserForm, editingId: number | null): UserFormProblems {
  const problems: UserFormProblems = {};
  if (!form.full_name.trim()) problems.full_name = 'Full name is required';
  if (editingId === null) {
    if (!form.username.trim()) problems.username = 'Username is required';
    if (form.password === '') problems.password = 'Password is required';
  }
  return problems;
}

/** The call "Create"/"Update" makes, or null when the form is not complete. */
export function userDialogRequest(form: UserForm, editingId: number | null): UserDialogRequest | null {
  if (Object.keys(userFormProblems(form, editingId)).length > 0) return null;
  if (editingId !== null) {
    const fields: { fullName: string; role: string; password?: string } = { fullName: form.full_name, role: form.role };
    if (form.password !== '') fields.password = form.password;
    return { kind: 'update', id: editingId, fields };
  }
  return {
    kind: 'create',
    data: { username: form.username, password: form.password, full_name: form.full_name, role: form.role },
  };
}

export interface ProfileForm {
  fullName: string;
  currentPassword: string;
  newPassword: string;
  confirmPassword: string;
}

export type ProfileSave =
  { error: string; field: keyof ProfileForm } | { fields: { fullName: string; password?: string; currentPassword?: string } };

/**
 * The profile's save: the first failing password check with the field it is about,
 * or the fields to send.
 */
export function profileSave(form: ProfileForm): ProfileSave {
  const { fullName, currentPassword, newPassword, confirmPassword } = form;
  if (currentPassword !== '' || newPassword !== '' || confirmPassword !== '') {
    if (currentPassword === '') return { error: 'Current password is required to change password', field: 'currentPassword' };
    if (newPassword !== confirmPassword) return { error: 'New password and confirm password do not match', field: 'confirmPassword' };
    if (newPassword.length < 4) return { error: 'New password must be at least 4 characters', field: 'newPassword' };
  }
  const fields: { fullName: string; password?: string; currentPassword?: string } = { fullName };
  if (newPassword !== '' && currentPassword !== '') {
    fields.password = newPassword;
    fields.currentPassword = currentPassword;
  }
  return { fields };
}

/** "Confirm Password" is marked while it is filled in and differs from the new one. */
export function confirmMismatch(form: ProfileForm): boolean {
  return form.confirmPassword !== '' && form.confirmPassword !== form.newPassword;
}
