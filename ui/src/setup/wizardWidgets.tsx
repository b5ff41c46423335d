// The pieces every step of the first-run wizard is made of: a card to choose, the row
// of Back and forward buttons, and a switch with its caption.
import type { ReactNode } from 'react';
import Box from '@mui/material/Box';
import Button from '@mui/material/Button';
import Card from '@mui/material/Card';
import CardActionArea from '@mui/material/CardActionArea';
import CardContent from '@mui/material/CardContent';
import FormControlLabel from '@mui/material/FormControlLabel';
import Switch from '@mui/material/Switch';
import Typography from '@mui/material/Typography';

/** A card to choose; Enter on it chooses it and goes on (`onEnter`), as a click and Next would. */
export function ChoiceCard({
  selected,
  colour,
  onSelect,
  onEnter,
  children,
  testId,
}: {
  selected: boolean;
  colour: 'primary' | 'success' | 'warning';
  onSelect: () => void;
  onEnter: () => void;
  children: ReactNode;
  testId: string;
}) {
  return (
    <Card
      variant="outlined"
      data-testid={testId}
      data-selected={selected ? 'true' : 'false'}
      sx={{
        border: 2,
        borderColor: selected ? `${colour}.main` : 'divider',
        '&:hover': { borderColor: `${colour}.light` },
      }}
    >
      <CardActionArea
        onClick={onSelect}
        onKeyDown={(event) => {
          if (event.key !== 'Enter') return;
          event.preventDefault();
          event.stopPropagation();
          onSelect();
          onEnter();
        }}
        sx={{ height: '100%' }}
      >
        <CardContent sx={{ textAlign: 'center' }}>{children}</CardContent>
      </CardActionArea>
    </Card>
  );
}

export function StepButtons({ back, children }: { back?: () => void; children: ReactNode }) {
  return (
    <Box sx={{ display: 'flex', justifyContent: 'space-between', mt: 3 }}>
      {back ? <Button onClick={back}>Back</Button> : <span />}
      {children}
    </Box>
  );
}

export function SwitchLine({
  label,
  caption,
  checked,
  onChange,
}: {
  label: string;
  caption: string;
  checked: boolean;
  onChange: (on: boolean) => void;
}) {
  return (
    <Box sx={{ mb: 1 }}>
      <FormControlLabel control={<Switch checked={checked} onChange={(e) => onChange(e.target.checked)} />} label={label} />
      <Typography variant="caption" color="text.secondary" component="div" sx={{ ml: 6, mt: -1 }}>
        {caption}
      </Typography>
    </Box>
  );
}
