// The choice of how a bill is paid: Cash, Card, UPI or Other; it cannot be cleared. The
// method chosen is filled in the theme's main colour, so a method kept from the last
// sale is plain to see.

import ToggleButton from '@mui/material/ToggleButton';
import ToggleButtonGroup from '@mui/material/ToggleButtonGroup';
import { paymentMethods, type PaymentMethod } from './billingRules';

const chosen = {
  '&.Mui-selected, &.Mui-selected:hover': { bgcolor: 'primary.main', color: 'primary.contrastText', fontWeight: 700 },
};

export function PaymentMethodChoice({
  value,
  onChange,
  size = 'medium',
}: {
  value: PaymentMethod;
  onChange: (method: PaymentMethod) => void;
  size?: 'small' | 'medium';
}) {
  return (
    <ToggleButtonGroup
      exclusive
      fullWidth
      size={size}
      value={value}
      aria-label="Payment Method"
      onChange={(_event, next: PaymentMethod | null) => {
        // The method already chosen, pressed again, still moves the focus on.
        onChange(next ?? value);
      }}
    >
      {paymentMethods.map((m) => (
        <ToggleButton key={m.value} value={m.value} sx={chosen}>
          {m.label}
        </ToggleButton>
      ))}
    </ToggleButtonGroup>
  );
}
