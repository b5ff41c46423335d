// The update notice of the main layout: shown while the sign-in context reports a newer
// version, at the bottom right, until the user puts a non-required update off.

import { useState } from 'react';
import Alert from '@mui/material/Alert';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Dialog from '@mui/material/Dialog';
import DialogActions from '@mui/material/DialogActions';
import DialogContent from '@mui/material/DialogContent';
import DialogTitle from '@mui/material/DialogTitle';
import Snackbar from '@mui/material/Snackbar';
import Typography from '@mui/material/Typography';
import { openDownloadPage, releaseNotesText, UPDATE_DISMISSED_KEY, updateNotice, type UpdateInfo } from './cloud';
import { formatDate } from './format';

function readDismissed(): string | null {
  try {
    return window.localStorage.getItem(UPDATE_DISMISSED_KEY);
  } catch {
    return null;
  }
}

export function UpdateBanner({ updateInfo }: { updateInfo: UpdateInfo | null }) {
  // Read once per mount of the layout; only "Later" changes it afterwards.
  const [dismissed, setDismissed] = useState<string | null>(readDismissed);
  const [detailsOpen, setDetailsOpen] = useState(false);

  const notice = updateNotice(updateInfo, dismissed);
  if (!notice || !updateInfo) return null;
  const { version, mandatory } = notice;

  const later = () => {
    try {
      window.localStorage.setItem(UPDATE_DISMISSED_KEY, version);
    } catch {
      // Without storage the notice is still hidden for this visit.
    }
    setDismissed(version);
  };

  return (
    <>
      <Snackbar open anchorOrigin={{ vertical: 'bottom', horizontal: 'right' }} sx={{ maxWidth: 460 }}>
        <Alert
          variant="filled"
          severity={mandatory ? 'warning' : 'info'}
          sx={{ width: '100%', alignItems: 'center' }}
          data-testid="update-notice"
          action={
            <Box sx={{ display: 'flex', gap: 1 }}>
              <Button size="small" color="inherit" onClick={() => setDetailsOpen(true)}>
                Details
              </Button>
              <Button size="small" color="inherit" onClick={() => void openDownloadPage()}>
                Update
              </Button>
              {!mandatory && (
                <Button size="small" color="inherit" onClick={later}>
                  Later
                </Button>
              )}
            </Box>
          }
        >
          <Typography variant="body1" sx={{ fontWeight: 600 }}>
            Version {version} is available
          </Typography>
          {mandatory && <Typography variant="body2">This update is required.</Typography>}
        </Alert>
      </Snackbar>
      <Dialog open={detailsOpen} onClose={() => setDetailsOpen(false)} maxWidth="sm" fullWidth>
        <DialogTitle>What&apos;s new in {version}</DialogTitle>
        <DialogContent dividers>
          <Typography variant="body1" sx={{ whiteSpace: 'pre-wrap' }} data-testid="release-notes">
            {releaseNotesText(updateInfo.notes)}
          </Typography>
          {updateInfo.pubDate !== undefined && updateInfo.pubDate !== null && (
            <Typography variant="body2" color="text.secondary" sx={{ mt: 2 }}>
              Released {formatDate(updateInfo.pubDate)}
            </Typography>
          )}
          <Typography variant="body2" color="text.secondary" sx={{ mt: 2 }}>
            The installer opens in your browser. Close the application before running it.
          </Typography>
        </DialogContent>
        <DialogActions>
          <Button onClick={() => setDetailsOpen(false)}>Close</Button>
          <Button variant="contained" onClick={() => void openDownloadPage()}>
            Download update
          </Button>
        </DialogActions>
      </Dialog>
    </>
  );
}
