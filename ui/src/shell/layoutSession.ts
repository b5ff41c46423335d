// What the frame after sign-in is handed, and the state a side-bar entry opens a screen
// with; the layout, the side bar and the top bar share them.
import type { UpdateInfo } from './cloud';

/** The state a side-bar entry navigates with. */
export interface OpenedFromSidebar {
  focusScreen: true;
}

/**
 * What the frame shows of the signed-in session and the shop. The app's layout route
 * hands it in from the sign-in and settings contexts, which live above this floor.
 */
export interface LayoutSession {
  user: { username: string; full_name: string; role: string } | null;
  authMode: string;
  isOnline: boolean;
  updateInfo: UpdateInfo | null;
  logout: () => Promise<void>;
  settings: Readonly<Record<string, string>>;
  businessMode: string;
  updateSetting: (key: string, value: string) => Promise<void>;
}
