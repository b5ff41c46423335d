// A read that failed, said in words where its rows would be, with a way to read again:
// never an empty list that looks like there is nothing.

import Alert from '@mui/material/Alert';
import Button from '@mui/material/Button';

export function ReadFailure({ text, onRetry, testId }: { text: string; onRetry: () => void; testId?: string }) {
  return (
    <Alert
      severity="error"
      sx={{ mb: 2 }}
      data-testid={testId}
      action={
        <Button color="inherit" size="small" onClick={onRetry}>
          Try again
        </Button>
      }
    >
      {text}
    </Alert>
  );
}
