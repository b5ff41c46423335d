// The notice of a failed sample load, shown over whatever screen follows the wizard.
import { useRef } from 'react';
import Alert from '@mui/material/Alert';
import Snackbar from '@mui/material/Snackbar';
import { sampleDataNotice, useSampleDataNotice } from './sampleDataNotice';

export function SampleDataNotice() {
  const text = useSampleDataNotice();
  // Keeps the text on screen while the notice slides away.
  const shown = useRef(text);
  if (text !== '') shown.current = text;
  return (
    <Snackbar open={text !== ''} anchorOrigin={{ vertical: 'bottom', horizontal: 'center' }}>
      <Alert severity="warning" variant="filled" onClose={sampleDataNotice.dismiss} data-testid="sample-data-notice">
        {shown.current}
      </Alert>
    </Snackbar>
  );
}
