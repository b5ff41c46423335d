// The sign-in card: user name and password, with the sign-in context doing the work.
// It is the window's first screen, so it is drawn from plain elements and its own
// rules (signInStyles.ts) and stands without the component library, which loads
// behind it for the screens after sign-in.
import { useId, useInsertionEffect, useRef, useState, type ChangeEvent, type FormEvent, type ReactNode, type Ref } from 'react';
import { useFitWindowToCard } from '../shell/windowFit';
import { useAppSettings } from './AppSettingsContext';
import { useAuth } from './AuthContext';
import { Glyph } from './signInGlyphs';
import { signInColours, signInRules } from './signInStyles';

let rulesInserted = false;

/** The card's rules, put in the page once, before the card is first laid out. */
function useSignInRules() {
  useInsertionEffect(() => {
    if (rulesInserted) return;
    rulesInserted = true;
    const style = document.createElement('style');
    style.dataset.signIn = '';
    style.textContent = signInRules;
    document.head.append(style);
  }, []);
}

interface FieldProps {
  label: string;
  value: string;
  onChange: (event: ChangeEvent<HTMLInputElement>) => void;
  type?: string;
  autoComplete: string;
  autoFocus?: boolean;
  inputRef?: Ref<HTMLInputElement>;
  end?: ReactNode;
}

/** An outlined field whose label sits in the field and moves onto its border once it is focused or filled. */
function Field({ label, end, inputRef, ...input }: FieldProps) {
  const id = useId();
  const [focused, setFocused] = useState(false);
  const shrunk = focused || input.value !== '';
  return (
    <div className="si-field" data-shrunk={shrunk ? '' : undefined}>
      <label className="si-label" htmlFor={id}>
        {label}
      </label>
      <div className={end ? 'si-input si-with-end' : 'si-input'}>
        <input id={id} ref={inputRef} onFocus={() => setFocused(true)} onBlur={() => setFocused(false)} {...input} />
        {end}
        <fieldset aria-hidden="true">
          <legend>
            <span>{label}</span>
          </legend>
        </fieldset>
      </div>
    </div>
  );
}

/** The password field with an eye button at its end that shows or hides the characters. */
function PasswordInput(props: Omit<FieldProps, 'type' | 'end'>) {
  const [shown, setShown] = useState(false);
  return (
    <Field
      {...props}
      type={shown ? 'text' : 'password'}
      end={
        <div className="si-adornment">
          <button
            type="button"
            className="si-eye"
            aria-label={shown ? 'Hide password' : 'Show password'}
            onClick={() => setShown((now) => !now)}
          >
            <Glyph name={shown ? 'visibilityOff' : 'visibility'} />
          </button>
        </div>
      }
    />
  );
}

function Spinner() {
  return (
    <span className="si-spinner" role="progressbar">
      <svg viewBox="22 22 44 44" width="24" height="24">
        <circle cx="44" cy="44" r="20.2" />
      </svg>
    </span>
  );
}

export function LoginPage() {
  useSignInRules();
  const { login, onlineAvailable } = useAuth();
  const { settings } = useAppSettings();
  const cardRef = useRef<HTMLDivElement | null>(null);
  useFitWindowToCard(cardRef);

  const [username, setUsername] = useState('');
  const [password, setPassword] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const passwordRef = useRef<HTMLInputElement | null>(null);

  // A refused sign-in starts the password again: emptied, with the cursor in it.
  const retryPassword = (text: string) => {
    setError(text);
    setPassword('');
    passwordRef.current?.focus();
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!username.trim() || !password.trim()) {
      setError('Please enter both username and password');
      return;
    }
    setError('');
    setBusy(true);
    try {
      const result = await login(username, password);
      if (result?.success !== true) retryPassword(result?.error || 'Invalid credentials');
    } catch {
      retryPassword('Login failed. Please try again.');
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="si-page" style={signInColours(settings.theme_mode, onlineAvailable)}>
      <div className="si-card" ref={cardRef} data-testid="sign-in-card">
        <div className="si-content">
          <div className="si-head">
            <Glyph name="pointOfSale" className="si-mark" />
            <h1 className="si-title">Ostrivel</h1>
            <p className="si-sub">Sign in to continue</p>
            <div className="si-chip">
              <Glyph name={onlineAvailable ? 'cloud' : 'cloudOff'} />
              <span className="si-chip-label">{onlineAvailable ? 'Cloud Login' : 'Offline'}</span>
            </div>
          </div>
          {error && (
            <div className="si-alert" role="alert">
              <div className="si-alert-mark">
                <Glyph name="errorOutline" />
              </div>
              <div className="si-alert-message">{error}</div>
            </div>
          )}
          <form onSubmit={submit} noValidate>
            <Field label="Username" autoFocus autoComplete="username" value={username} onChange={(e) => setUsername(e.target.value)} />
            <PasswordInput
              label="Password"
              autoComplete="current-password"
              value={password}
              inputRef={passwordRef}
              onChange={(e) => setPassword(e.target.value)}
            />
            <button type="submit" className="si-submit" disabled={busy}>
              {busy ? <Spinner /> : 'Sign In'}
            </button>
          </form>
        </div>
      </div>
    </div>
  );
}
