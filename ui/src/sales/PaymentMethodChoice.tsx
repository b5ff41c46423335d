// The choice of how a bill is paid: Cash, Card, UPI or Other; it cannot be cleared.

import ToggleButton from '@mui/material/ToggleButton';
import ToggleButtonGroup from '@mui/material/ToggleButtonGroup';
import { paymentMethods, type PaymentMethod } from './billingRules';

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
      onChange={(_event, next: PaymentMethod | null) => {
        if (next) onChange(next);
      }}
    >
      {paymentMethods.map((m) => (
        <ToggleButton key={m.value} value={m.value}>
          {m.label}
        </ToggleButton>
      ))}
    </ToggleButtonGroup>
  );
}
