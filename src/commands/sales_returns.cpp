#include "commands/sales_returns.hpp"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <SQLiteCpp/VariadicBind.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

#include <nlohmann/json.hpp>

#include "commands/inventory.hpp"
#include "commands/numbering.hpp"
#include "commands/sales.hpp"
#include "core/filters.hpp"
#include "core/local_days.hpp"
#include "core/money.hpp"
#include "core/rows.hpp"
#include "core/text.hpp"

namespace ostrivel::commands {
namespace {

constexpr const char* kCreditNoteSeries = "credit_note";

// ---- one element of `items`, read key by key; anything else gives the default ----------

std::int64_t integer_member(const json& element, const char* key) {
  if (!element.is_object()) return 0;
  auto it = element.find(key);
  if (it == element.end()) return 0;
  if (it->is_number_unsigned()) {
    const auto u = it->get<std::uint64_t>();
    return u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? static_cast<std::int64_t>(u) : 0;
  }
  return it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

double number_member(const json& element, const char* key) {
  if (!element.is_object()) return 0.0;
  auto it = element.find(key);
  return it != element.end() && it->is_number() ? it->get<double>() : 0.0;
}

// ---- the pieces of a refund ----------------------------------------------------------------

// Money in whole paise, so that shares and sums add up exactly, each amount as the
// documents print it (a stored 11.235 is 11.2349999… and prints 11.23).
using Paise = money::Paise;
Paise paise_of(double amount) { return money::printed_paise(amount); }
double money_of(Paise paise) { return static_cast<double>(paise) / 100.0; }

// What a refund is made of: the taxable value, the taxes of the goods, a settled table's
// service charge with its GST, the share of the bill's own rounding to the rupee (its
// "Round Off"), and the share of the paise its printed pieces miss its total by beside
// that rounding (its "Rounding difference").
enum Piece : std::size_t {
  kTaxable,
  kCgst,
  kSgst,
  kIgst,
  kCess,
  kVat,
  kServiceCharge,
  kServiceChargeGst,
  kRoundOff,
  kRoundingDifference,
  kPieceCount
};
using Pieces = std::array<Paise, kPieceCount>;
constexpr std::size_t kTaxes[] = {kCgst, kSgst, kIgst, kCess, kVat};
// What a sale charges beside its goods' value: their taxes, the service charge and its GST.
constexpr std::size_t kCharged[] = {kCgst, kSgst, kIgst, kCess, kVat, kServiceCharge, kServiceChargeGst};

Paise sum_of(const Pieces& pieces) { return std::accumulate(pieces.begin(), pieces.end(), Paise{0}); }
Paise taxes_of(const Pieces& pieces) {
  Paise sum = 0;
  for (auto k : kTaxes) sum += pieces[k];
  return sum;
}

// `amount` shared by `weights`, in their order, the shares adding up to the amount: a
// share is the amount up to its running weight, rounded, less the same up to the weight
// before. With no weight above nothing the shares are equal.
std::vector<Paise> shares_of(Paise amount, std::vector<double> weights) {
  double sum = 0;
  for (double& weight : weights) {
    if (!(weight > 0)) weight = 0;
    sum += weight;
  }
  if (!(sum > 0)) {
    std::fill(weights.begin(), weights.end(), 1.0);
    sum = static_cast<double>(weights.size());
  }
  std::vector<Paise> shares;
  double running = 0;
  Paise given = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    running += weights[i];
    const Paise upto =
        i + 1 == weights.size() ? amount : static_cast<Paise>(std::floor(amount * (running / sum) + 0.5));
    shares.push_back(upto - given);
    given = upto;
  }
  return shares;
}

// ---- the sale returned against -----------------------------------------------------------

struct SaleHeader {
  std::string invoice_number;
  std::string status;
  Paise total = 0;  // what was paid for the sale, as shown
  Paise service_charge = 0;
  Paise service_charge_gst = 0;
  Paise refunded = 0;  // by the sale's earlier returns
  Paise paid = 0;  // the sale's payments
  // The bill discount its lines were stored before (the till's); none for a settled table,
  // whose lines already carry it.
  Paise discount = 0;
  // Whether its total was rounded to the rupee: its rounding prints as "Round Off", the
  // paise its printed pieces miss the total by beside it as "Rounding difference".
  bool rounded = false;
  // What it was rounded to the rupee by (below nothing for a rounding down; 0 for a sale
  // not rounded), the only "Round Off" its credit notes give back. None for a sale made
  // before sales kept it: what was paid beyond its pieces is its round-off when it was
  // rounded, as its notes have always read.
  std::optional<Paise> kept_round_off;

  // The bill's own rounding, of `beyond`: what was paid beyond the pieces.
  Paise round_off(Paise beyond) const {
    if (kept_round_off) return *kept_round_off;
    return rounded ? beyond : 0;
  }
};

// Whether a sale was rounded to the rupee, as its prints tell: by the rounding it kept,
// or, for a sale made before sales kept it, by a whole-rupee total that is not what the
// bill came to (its amounts less the discount when a line's price held its GST, else its
// subtotal, tax and service charge less the discount). `s` names the sale.
std::string sale_rounded_sql(const std::string& s) {
  // Every stored figure goes through the reader's guard, so an unreadable one fails the
  // read instead of making the sale look unrounded; money is compared in printed paise.
  auto figure = [](const std::string& table, const char* column) {
    return "readable_number(" + table + "." + column + ", '" + column + "')";
  };
  const std::string lines = "FROM sale_items i WHERE i.sale_id = " + s + ".id";
  const std::string amount =
      figure("i", "unit_price") + " * " + figure("i", "quantity") + " - " + figure("i", "discount");
  const std::string priced_with_tax = s + ".order_type <> 'dine_in' AND EXISTS (SELECT 1 " + lines + " AND paise(" +
                                      figure("i", "taxable_amount") + ") <> paise(" + amount + "))";
  const std::string before = "CASE WHEN " + priced_with_tax +
                             " THEN (SELECT TOTAL(readable_number(i.unit_price, 'unit_price') * "
                             "readable_number(i.quantity, 'quantity') - readable_number(i.discount, 'discount')) " +
                             lines + ") - " + figure(s, "discount_amount") + " ELSE " + figure(s, "subtotal") + " + " +
                             figure(s, "tax_amount") + " + " + figure(s, "service_charge") + " - " +
                             figure(s, "discount_amount") + " END";
  const std::string total = "paise(" + figure(s, "total") + ")";
  return "(CASE WHEN " + s + ".id IS NULL THEN 0 WHEN " + s + ".round_off_amount IS NOT NULL THEN paise(" +
         figure(s, "round_off_amount") + ") <> 0 ELSE " + total + " % 100 = 0 AND " + total +
         " <> (SELECT CASE WHEN b < 0 THEN 0 ELSE paise(b) END FROM (SELECT " + before + " AS b)) END)";
}

// The sale's header, none when there is no such sale; a row that cannot be read is an error.
Result<std::optional<SaleHeader>> sale_header(SQLite::Database& conn, std::int64_t sale_id) {
  SQLite::Statement query(
      conn,
      "SELECT invoice_number, status, total, service_charge, tax_amount, cgst_amount, sgst_amount, "
      "igst_amount, cess_amount, vat_amount, "
      "(SELECT COALESCE(SUM(readable_number(r.total, 'total')), 0) FROM sales_returns r "
      "WHERE r.sale_id = s.id), "
      "(SELECT COALESCE(SUM(readable_number(p.amount, 'amount')), 0) FROM sale_payments p "
      "WHERE p.sale_id = s.id), "
      "order_type, discount_amount, " +
          sale_rounded_sql("s") +
          ", paise(readable_number(round_off_amount, 'round_off_amount')) FROM sales s WHERE id = ?1");
  query.bind(1, sale_id);
  if (!query.executeStep()) return std::optional<SaleHeader>();
  RowReader row(query);
  SaleHeader sale{row.text(0), row.text(1), std::max<Paise>(0, paise_of(row.number(2))),
                  std::max<Paise>(0, paise_of(row.number(3)))};
  // The service charge's GST is kept only inside the tax total: what it holds beyond the
  // taxes of the goods, as the sale's prints read it.
  double beyond_goods = row.number(4);
  for (int column = 5; column < 10; ++column) beyond_goods -= row.number(column);
  sale.service_charge_gst = sale.service_charge > 0 ? std::max<Paise>(0, paise_of(beyond_goods)) : 0;
  sale.refunded = paise_of(row.number(10));
  sale.paid = paise_of(row.number(11));
  const bool settled_table = row.text(12) == "dine_in";
  sale.discount = settled_table ? 0 : std::max<Paise>(0, paise_of(row.number(13)));
  sale.rounded = row.integer(14) != 0;
  sale.kept_round_off = row.optional_integer(15);
  if (!row.ok()) return fail(row.failure());
  return std::optional<SaleHeader>(std::move(sale));
}

struct SoldLine {
  std::int64_t id = 0;
  std::int64_t product_id = 0;
  std::string product_name;
  std::optional<std::string> hsn_code;
  double quantity = 0;
  double rate = 0;  // the rate it was sold at, before tax, to the paisa
  double line_total = 0;
  Pieces stored{};  // its taxable amount and taxes as the sale stored them
  Pieces share{};  // the whole line's share of what was paid
  // What came off its value before tax: its own discount (for a price that held its GST,
  // without the GST in it, for a settled table its share of the bill's), and once the
  // sale is shared out, its share of the till's bill discount too.
  Paise discount = 0;
  // By earlier returns, and by earlier elements of this one.
  double returned = 0;
  Pieces refunded{};
};

// Whether a line's price held its GST: its taxable amount and taxes, rather than its
// taxable amount alone, make up price times quantity less discount.
bool priced_with_tax(double amount, double taxable, double taxes) {
  return taxes > 0 && std::abs(taxable + taxes - amount) < std::abs(taxable - amount);
}

// The rate a line was sold at before tax, unrounded: its unit price, or, for a line whose
// price held its GST, that price without the GST and cess in it (by its rates, or when
// it kept none, by its taxable value's part of its taxable value and taxes).
double exact_rate(double unit_price, double quantity, double discount, double gst_rate, double cess_rate,
                  double taxable, double taxes) {
  if (!priced_with_tax(unit_price * quantity - discount, taxable, taxes)) return unit_price;
  if (gst_rate + cess_rate > 0) return unit_price / (1 + (gst_rate + cess_rate) / 100);
  return taxable + taxes > 0 ? unit_price * (taxable / (taxable + taxes)) : unit_price;
}

// The same to the paisa, as a credit note prints it.
double rate_before_tax(double unit_price, double quantity, double discount, double gst_rate, double cess_rate,
                       double taxable, double taxes) {
  return money_of(paise_of(exact_rate(unit_price, quantity, discount, gst_rate, cess_rate, taxable, taxes)));
}

// The sale's lines in their order, each with what its earlier returns took back and
// refunded. A return booked before refunds kept their pieces (its `discount` is NULL)
// counts its tax as split like the line's own taxes. Every sum goes through the reader's
// guard: an earlier refund that cannot be read fails the return rather than counting as
// nothing.
Result<std::vector<SoldLine>> sold_lines(SQLite::Database& conn, std::int64_t sale_id) {
  SQLite::Statement query(
      conn,
      "SELECT si.id, si.product_id, si.product_name, si.hsn_code, si.quantity, si.unit_price, si.discount, "
      "si.gst_rate, si.cess_rate, si.taxable_amount, si.cgst_amount, si.sgst_amount, si.igst_amount, "
      "si.cess_amount, si.vat_amount, si.line_total, COALESCE(SUM(readable_number(ri.quantity, 'quantity')), 0), "
      "COALESCE(SUM(readable_number(ri.line_total, 'line_total')), 0), "
      "COALESCE(SUM(readable_number(ri.cgst_amount, 'cgst_amount')), 0), "
      "COALESCE(SUM(readable_number(ri.sgst_amount, 'sgst_amount')), 0), "
      "COALESCE(SUM(readable_number(ri.igst_amount, 'igst_amount')), 0), "
      "COALESCE(SUM(readable_number(ri.cess_amount, 'cess_amount')), 0), "
      "COALESCE(SUM(readable_number(ri.vat_amount, 'vat_amount')), 0), "
      "COALESCE(SUM(readable_number(ri.service_charge, 'service_charge')), 0), "
      "COALESCE(SUM(readable_number(ri.service_charge_gst, 'service_charge_gst')), 0), "
      "COALESCE(SUM(readable_number(CASE WHEN ri.discount IS NULL THEN ri.tax_amount ELSE 0 END, 'tax_amount')), 0), "
      "COALESCE(SUM(readable_number(ri.round_off, 'round_off')), 0), "
      "COALESCE(SUM(readable_number(ri.rounding_difference, 'rounding_difference')), 0) "
      "FROM sale_items si LEFT JOIN return_items ri ON ri.sale_item_id = si.id WHERE si.sale_id = ?1 "
      "GROUP BY si.id ORDER BY si.id");
  query.bind(1, sale_id);
  std::vector<SoldLine> lines;
  while (query.executeStep()) {
    RowReader row(query);
    SoldLine line;
    line.id = row.integer(0);
    line.product_id = row.integer(1);
    line.product_name = row.text(2);
    line.hsn_code = row.optional_text(3);
    line.quantity = row.number(4);
    const double unit_price = row.number(5), discount = row.number(6), gst_rate = row.number(7),
                 cess_rate = row.number(8), taxable = row.number(9);
    double taxes = 0;
    for (std::size_t t = 0; t < std::size(kTaxes); ++t) {
      const double tax = row.number(10 + static_cast<int>(t));
      taxes += tax;
      line.stored[kTaxes[t]] = std::max<Paise>(0, paise_of(tax));
    }
    line.stored[kTaxable] = paise_of(taxable);
    const double rate = exact_rate(unit_price, line.quantity, discount, gst_rate, cess_rate, taxable, taxes);
    line.rate = money_of(paise_of(rate));
    // What its quantity at that rate, as printed, comes to beyond its taxable value.
    line.discount = std::max<Paise>(0, paise_of(line.quantity * rate) - paise_of(taxable));
    line.line_total = row.number(15);
    line.returned = row.number(16);
    line.refunded[kTaxable] = paise_of(row.number(17));
    for (std::size_t t = 0; t < std::size(kTaxes); ++t)
      line.refunded[kTaxes[t]] = paise_of(row.number(18 + static_cast<int>(t)));
    line.refunded[kServiceCharge] = paise_of(row.number(23));
    line.refunded[kServiceChargeGst] = paise_of(row.number(24));
    const Paise older_tax = paise_of(row.number(25));
    line.refunded[kRoundOff] = paise_of(row.number(26));
    line.refunded[kRoundingDifference] = paise_of(row.number(27));
    if (!row.ok()) return fail(row.failure());
    if (older_tax != 0) {
      std::vector<double> weights;
      for (auto k : kTaxes) weights.push_back(static_cast<double>(line.stored[k]));
      const auto split = shares_of(older_tax, weights);
      for (std::size_t t = 0; t < std::size(kTaxes); ++t) line.refunded[kTaxes[t]] += split[t];
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// CGST and SGST are equal halves: an odd paisa between them is a rounding difference,
// never taxable value nor the bill's own rounding.
void even_halves(Pieces& pieces) {
  const Paise half = std::min(pieces[kCgst], pieces[kSgst]);
  pieces[kRoundingDifference] += pieces[kCgst] + pieces[kSgst] - 2 * half;
  pieces[kCgst] = pieces[kSgst] = half;
}

// Each line's share of what was paid for the sale, piece by piece. The service charge and
// its GST are shared by the lines' value. When what was paid covers what the sale charged
// beside its goods (their taxes, the service charge and its GST), each line keeps its own
// taxes whole, and its taxable value is the one it was invoiced with less its share (by
// taxable value) of the till's bill discount, a table's lines carrying theirs already.
// What was paid beyond those is the bill's own rounding (up, or below nothing for down),
// each line's round-off, and the paise its printed pieces miss its total by beside it,
// each line's rounding difference: both shared the same way, never part of its taxable
// value. When what was paid falls short of the charges, it is shared among them in
// proportion (CGST and SGST alike) and no taxable value is left, the bill's own rounding
// still its round-off. A line of no quantity takes no share.
void share_what_was_paid(std::vector<SoldLine>& lines, const SaleHeader& sale) {
  std::vector<double> value, taxable;
  for (const auto& line : lines) {
    value.push_back(line.quantity > 0 ? line.line_total : 0.0);
    taxable.push_back(line.quantity > 0 ? static_cast<double>(std::max<Paise>(0, line.stored[kTaxable])) : 0.0);
  }
  const auto charge = shares_of(sale.service_charge, value);
  const auto charge_gst = shares_of(sale.service_charge_gst, value);
  Paise charged = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Pieces& share = lines[i].share;
    share = Pieces{};
    if (!(lines[i].quantity > 0)) continue;
    for (auto k : kTaxes) share[k] = lines[i].stored[k];
    share[kServiceCharge] = charge[i];
    share[kServiceChargeGst] = charge_gst[i];
    for (auto k : kCharged) charged += share[k];
  }
  if (sale.total >= charged) {
    const Paise invoiced = std::accumulate(taxable.begin(), taxable.end(), Paise{0},
                                           [](Paise sum, double t) { return sum + static_cast<Paise>(t); });
    const auto& weights = invoiced > 0 ? taxable : value;
    const Paise discount = std::min(sale.discount, invoiced);
    const auto off = shares_of(discount, weights);
    const Paise beyond = sale.total - charged - (invoiced - discount);
    const Paise own = sale.round_off(beyond);
    const auto round_off = shares_of(own, weights);
    const auto difference = shares_of(beyond - own, weights);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!(lines[i].quantity > 0)) continue;
      Pieces& share = lines[i].share;
      share[kTaxable] = static_cast<Paise>(taxable[i]) - off[i];
      share[kRoundOff] = round_off[i];
      share[kRoundingDifference] = difference[i];
      if (share[kTaxable] < 0) {  // a share of the discount beyond the line's value
        share[kRoundingDifference] += share[kTaxable];
        share[kTaxable] = 0;
      }
      lines[i].discount += off[i];
    }
    return;
  }
  std::vector<double> weights;
  for (const auto& line : lines)
    for (auto k : kCharged)
      if (k != kSgst)
        weights.push_back(static_cast<double>(k == kCgst ? line.share[kCgst] + line.share[kSgst] : line.share[k]));
  // The bill's own rounding stays its round-off (never more than was paid); the rest of
  // what was paid is cut.
  const Paise own = std::min(sale.kept_round_off.value_or(0), sale.total);
  const auto round_off = shares_of(own, value);
  const auto cut = shares_of(sale.total - own, weights);
  auto next = cut.begin();
  auto rounded = round_off.begin();
  for (auto& line : lines) {
    for (auto k : kCharged) {
      if (k == kSgst) continue;
      line.share[k] = *next++;
    }
    // The two halves of the GST share their cut; an odd paisa is rounding.
    const Paise gst = line.share[kCgst];
    line.share[kCgst] = line.share[kSgst] = gst / 2;
    line.share[kRoundingDifference] = gst % 2;
    line.share[kRoundOff] = line.quantity > 0 ? *rounded : 0;
    ++rounded;
    // Nothing is left of its value before tax: all of it came off.
    line.discount = std::max<Paise>(0, paise_of(line.quantity * line.rate));
  }
}

// ---- one returned line, valued from its sale line ----------------------------------------

// A part of a sale line taken back, piece by piece, and what came off its value.
struct ReturnedPart {
  const SoldLine* sold = nullptr;
  double quantity = 0;
  Pieces pieces{};
  Paise discount = 0;
};

// `whole` shared in proportion to what is returned of `quantity` so far, rounded, or all of
// it once everything is back.
Paise share_so_far(Paise whole, double returned, double quantity) {
  if (returned + kQuantityTolerance >= quantity) return whole;
  return static_cast<Paise>(std::floor(static_cast<double>(whole) * returned / quantity + 0.5));
}

// What everything returned of the line so far is worth, piece by piece.
Pieces worth_so_far(const SoldLine& sold) {
  Pieces worth{};
  for (std::size_t k = 0; k < kPieceCount; ++k) worth[k] = share_so_far(sold.share[k], sold.returned, sold.quantity);
  return worth;
}

// Checks one element against what its sale line still has to return and values it: what
// everything returned of the line so far, this element included, is worth, less what
// earlier returns of the line already refunded. So the returns of a line, in any parts,
// add up to exactly the line's share, and its taxable values to exactly the taxable value
// it was invoiced with (less its share of a bill discount), never more. Its discount is its
// part of what came off the line, in the same proportion.
Result<ReturnedPart> value_element(const json& element, std::vector<SoldLine>& lines) {
  const std::int64_t sale_item_id = integer_member(element, "sale_item_id");
  const std::int64_t product_id = integer_member(element, "product_id");
  const double quantity = number_member(element, "quantity");

  auto it = std::find_if(lines.begin(), lines.end(), [&](const SoldLine& line) { return line.id == sale_item_id; });
  if (it == lines.end()) return fail("Line #" + std::to_string(sale_item_id) + " is not a line of this bill.");
  SoldLine& sold = *it;
  if (product_id != sold.product_id)
    return fail("Line #" + std::to_string(sale_item_id) + " of this bill is " + sold.product_name + ", not product #" +
                std::to_string(product_id) + ".");
  if (!(quantity > 0)) return fail("The quantity of " + sold.product_name + " to return has to be more than nothing.");
  const double left = sold.quantity - sold.returned;
  if (sold.quantity <= 0 || quantity > left + kQuantityTolerance)
    return fail("Only " + text::quantity(left > 0 ? left : 0.0) + " of " + sold.product_name +
                " can still be returned on this bill.");
  const Paise discount_before = share_so_far(sold.discount, sold.returned, sold.quantity);
  sold.returned += quantity;

  const Pieces worth = worth_so_far(sold);
  ReturnedPart part{&sold, quantity, {}, share_so_far(sold.discount, sold.returned, sold.quantity) - discount_before};
  for (std::size_t k = 0; k < kPieceCount; ++k) {
    // A return booked by an earlier rule may have refunded a piece beyond its share.
    part.pieces[k] = std::max<Paise>(0, worth[k] - sold.refunded[k]);
  }
  // The bill's own rounding, below nothing for a rounding down, comes back in proportion,
  // so that the parts of a line give back exactly its share of it.
  part.pieces[kRoundOff] = worth[kRoundOff] - sold.refunded[kRoundOff];
  // The paise the printed pieces miss by may be below nothing too; they also take up what
  // an earlier rule refunded of the taxable value beyond its share, so that the parts of a
  // line add up to its share.
  part.pieces[kRoundingDifference] = worth[kTaxable] + worth[kRoundingDifference] - sold.refunded[kTaxable] -
                                     sold.refunded[kRoundingDifference] - part.pieces[kTaxable];
  even_halves(part.pieces);
  for (std::size_t k = 0; k < kPieceCount; ++k) sold.refunded[k] += part.pieces[k];
  return part;
}

// The return that takes back the last of the bill refunds what is left of it: what was paid
// less what the sale's earlier returns refunded, never below nothing. Its lines' shares
// already come to that, unless an earlier return was valued by another rule: then the
// rounding difference of its last line takes up the difference, or what was refunded
// beyond it comes off its pieces, the rounding difference first. The bill's own rounding
// is never touched: it comes back exactly.
void close_the_bill(std::vector<ReturnedPart>& parts, const SaleHeader& sale) {
  Paise booked = 0;
  for (const auto& part : parts) booked += sum_of(part.pieces);
  Paise gap = std::max<Paise>(0, sale.total - sale.refunded) - booked;
  if (gap > 0) parts.back().pieces[kRoundingDifference] += gap;
  for (auto part = parts.rbegin(); gap < 0 && part != parts.rend(); ++part) {
    auto& pieces = part->pieces;
    for (std::size_t k : {std::size_t{kRoundingDifference}, std::size_t{kTaxable}, std::size_t{kServiceCharge},
                          std::size_t{kServiceChargeGst}, std::size_t{kCess}, std::size_t{kVat}, std::size_t{kIgst},
                          std::size_t{kCgst}, std::size_t{kSgst}}) {
      const Paise taken = std::min(std::max<Paise>(0, pieces[k]), -gap);
      pieces[k] -= taken;
      gap += taken;
    }
  }
  // CGST and SGST stay equal halves: an odd paisa either side is rounding.
  for (auto& part : parts) even_halves(part.pieces);
}

// The taxes and the service charge pieces into a record that carries them: a returned
// line, or a whole return.
template <class Record>
void put_pieces(Record& record, const Pieces& pieces) {
  record.cgst_amount = money_of(pieces[kCgst]);
  record.sgst_amount = money_of(pieces[kSgst]);
  record.igst_amount = money_of(pieces[kIgst]);
  record.cess_amount = money_of(pieces[kCess]);
  record.vat_amount = money_of(pieces[kVat]);
  record.tax_amount = money_of(taxes_of(pieces));
  record.service_charge = money_of(pieces[kServiceCharge]);
  record.service_charge_gst = money_of(pieces[kServiceChargeGst]);
  record.round_off = money_of(pieces[kRoundOff]);
}

// The return of `items` against the sale as it would be booked: every line checked and
// valued, and the sums. Nothing is written.
Result<SalesReturnPreview> value_return(SQLite::Database& conn, std::int64_t sale_id, const JsonList& items,
                                        SaleHeader& sale) {
  auto header = sale_header(conn, sale_id);
  if (!header) return fail(header.error());
  if (!*header) return fail(kNoSuchSale);
  sale = std::move(**header);
  if (sale.status == "cancelled") return fail(kCancelledSale);
  if (items.items.empty()) return fail(kNothingChosen);

  auto lines = sold_lines(conn, sale_id);
  if (!lines) return fail(lines.error());
  share_what_was_paid(*lines, sale);

  std::vector<ReturnedPart> parts;
  for (const auto& element : items.items) {
    auto part = value_element(element, *lines);
    if (!part) return fail(part.error());
    parts.push_back(std::move(part.value()));
  }
  const bool closes_the_bill = std::all_of(lines->begin(), lines->end(), [](const SoldLine& line) {
    return line.quantity <= 0 || line.returned + kQuantityTolerance >= line.quantity;
  });
  if (closes_the_bill) close_the_bill(parts, sale);

  SalesReturnPreview preview;
  Pieces sums{};
  for (const auto& part : parts) {
    const SoldLine& sold = *part.sold;
    SalesReturnItem item;
    item.sale_item_id = sold.id;
    item.product_id = sold.product_id;
    item.product_name = sold.product_name;
    item.hsn_code = sold.hsn_code;
    item.quantity = part.quantity;
    item.unit_price = sold.rate;
    item.line_total = money_of(part.pieces[kTaxable]);
    // Only what came off the line: its rate to the paisa times the quantity may miss the
    // taxable value less the discount by the rate's rounding, as on the invoice's row.
    item.discount = money_of(part.discount);
    put_pieces(item, part.pieces);
    item.rounding_difference = money_of(part.pieces[kRoundingDifference]);
    preview.items.push_back(std::move(item));
    for (std::size_t k = 0; k < kPieceCount; ++k) sums[k] += part.pieces[k];
  }
  preview.subtotal = money_of(sums[kTaxable]);
  put_pieces(preview, sums);
  preview.total = money_of(sum_of(sums));
  // A return first cancels what is still owed on the bill; only the rest is handed back.
  const Paise owed = std::max<Paise>(0, sale.total - sale.paid - sale.refunded);
  preview.adjusted = money_of(std::min(owed, sum_of(sums)));
  preview.sale_rounded = sale.rounded;
  return preview;
}

std::int64_t insert_return(SQLite::Database& conn, const std::string& number, std::int64_t sale_id,
                           const SaleHeader& sale, std::int64_t user_id, const SalesReturnPreview& booked,
                           const std::optional<std::string>& reason) {
  SQLite::Statement insert(conn,
                           "INSERT INTO sales_returns (return_number, sale_id, invoice_number, user_id, subtotal, "
                           "tax_amount, service_charge, service_charge_gst, round_off, total, adjusted, reason) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
  bind_each(insert, number, sale_id, sale.invoice_number, user_id, booked.subtotal, booked.tax_amount,
            booked.service_charge, booked.service_charge_gst, booked.round_off, booked.total, booked.adjusted, reason);
  insert.exec();
  return conn.getLastInsertRowid();
}

void insert_return_line(SQLite::Statement& insert, std::int64_t return_id, const SalesReturnItem& line) {
  insert.reset();
  SQLite::bind(insert, return_id, line.sale_item_id, line.product_id, line.product_name, line.quantity, line.unit_price,
               line.discount, line.tax_amount, line.cgst_amount, line.sgst_amount, line.igst_amount, line.cess_amount,
               line.vat_amount, line.service_charge, line.service_charge_gst, line.round_off, line.rounding_difference,
               line.line_total);
  insert.exec();
}

// The lines of every return, by return. A line booked before refunds kept their pieces
// (its `discount` is NULL) stored its refund over its quantity as its rate: it shows the
// rate its sale line was sold at, and as its discount what that rate misses its amount by.
// Only the lines of the returns whose ids `ids` lists (a JSON array). Throws the engine's
// error, or the reader's.
std::map<std::int64_t, std::vector<SalesReturnItem>> returned_lines(SQLite::Database& conn, const std::string& ids) {
  SQLite::Statement query(
      conn,
      "SELECT ri.return_id, ri.cess_amount, ri.cgst_amount, ri.discount, si.hsn_code, ri.id, ri.igst_amount, "
      "ri.line_total, ri.product_id, ri.product_name, ri.quantity, ri.sale_item_id, ri.service_charge, "
      "ri.service_charge_gst, ri.sgst_amount, ri.tax_amount, ri.unit_price, ri.vat_amount, si.id, si.unit_price, "
      "si.quantity, si.discount, si.gst_rate, si.cess_rate, si.taxable_amount, "
      "si.cgst_amount + si.sgst_amount + si.igst_amount + si.cess_amount + si.vat_amount, ri.round_off, "
      "ri.rounding_difference "
      "FROM return_items ri "
      "LEFT JOIN sale_items si ON si.id = ri.sale_item_id WHERE ri.return_id IN (SELECT value FROM json_each(?1)) "
      "ORDER BY ri.return_id, ri.id");
  query.bind(1, ids);
  using Line = std::pair<std::int64_t, SalesReturnItem>;
  std::map<std::int64_t, std::vector<SalesReturnItem>> by_return;
  for (auto& [return_id, item] : or_throw(read_rows<Line>(query, [](RowReader& row) {
         SalesReturnItem item;
         item.cess_amount = row.number(1);
         item.cgst_amount = row.number(2);
         item.hsn_code = row.optional_text(4);
         item.id = row.integer(5);
         item.igst_amount = row.number(6);
         item.line_total = row.number(7);
         item.product_id = row.integer(8);
         item.product_name = row.text(9);
         item.quantity = row.number(10);
         item.round_off = row.number(26);
         item.rounding_difference = row.number(27);
         item.sale_item_id = row.integer(11);
         item.service_charge = row.number(12);
         item.service_charge_gst = row.number(13);
         item.sgst_amount = row.number(14);
         item.tax_amount = row.number(15);
         item.unit_price = row.number(16);
         item.vat_amount = row.number(17);
         if (auto discount = row.optional_number(3)) {
           item.discount = *discount;
         } else {
           if (row.optional_integer(18))
             item.unit_price = rate_before_tax(row.number(19), row.number(20), row.number(21), row.number(22),
                                               row.number(23), row.number(24), row.number(25));
           else
             item.unit_price = money_of(paise_of(item.unit_price));
           item.discount = money_of(paise_of(item.quantity * item.unit_price) - paise_of(item.line_total));
         }
         return Line{row.integer(0), std::move(item)};
       })))
    by_return[return_id].push_back(std::move(item));
  return by_return;
}

}  // namespace

Result<SalesReturnCreated> sales_returns_create(DbState& db, std::int64_t sale_id, std::int64_t user_id,
                                                std::optional<std::string> reason, JsonList items) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<SalesReturnCreated> {
    // The credit note, its number, its lines and their stock stand or fall together.
    SQLite::Transaction transaction(conn, SQLite::TransactionBehavior::IMMEDIATE);

    SaleHeader sale;
    auto booked = value_return(conn, sale_id, items, sale);
    if (!booked) return fail(booked.error());

    auto number = next_document_number(conn, kCreditNoteSeries);
    if (!number) return fail(number.error());
    const std::int64_t return_id = insert_return(conn, *number, sale_id, sale, user_id, *booked, reason);

    SQLite::Statement insert(
        conn,
        "INSERT INTO return_items (return_id, sale_item_id, product_id, product_name, quantity, "
        "unit_price, discount, tax_amount, cgst_amount, sgst_amount, igst_amount, cess_amount, "
        "vat_amount, service_charge, service_charge_gst, round_off, rounding_difference, "
        "line_total) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)");
    for (const auto& line : booked->items) {
      insert_return_line(insert, return_id, line);
      change_tracked_stock(conn, line.product_id, line.quantity);
      record_movement(conn, line.product_id, "return", line.quantity, return_id, std::nullopt, user_id);
    }
    // What the goods brought back cancels what was owed: the bill may be settled now.
    restate_payment_status(conn, sale_id);
    transaction.commit();

    return SalesReturnCreated{booked->adjusted,           return_id,
                              sale.invoice_number,        *number,
                              booked->round_off,          booked->service_charge,
                              booked->service_charge_gst, booked->subtotal,
                              booked->tax_amount,         booked->total};
  });
}

Result<SalesReturnPreview> sales_returns_preview(DbState& db, std::int64_t sale_id, JsonList items) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<SalesReturnPreview> {
    SaleHeader sale;
    return value_return(conn, sale_id, items, sale);
  });
}

Result<std::vector<SalesReturn>> sales_returns_get_all(DbState& db, std::optional<std::string> from,
                                                       std::optional<std::string> to,
                                                       std::optional<std::int64_t> limit) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::vector<SalesReturn>> {
    constexpr auto as_text = UnreadableDay::compared_as_text;
    SqlFilter filter;
    filter.when(from, [](int n) { return local_days_from("r.created_at", n, as_text); }).when(to, [](int n) {
      return local_days_to("r.created_at", n, as_text);
    });
    const std::string rows_wanted = filter.parameter(limit.value_or(-1));
    SQLite::Statement query(
        conn, "SELECT r.created_at, " + sale_customer_gstin_sql("s", "c") +
                  ", c.name, r.id, r.invoice_number, r.reason, r.return_number, r.sale_id, "
                  "r.service_charge, r.service_charge_gst, r.status, r.subtotal, r.tax_amount, r.total, u.full_name, "
                  "r.round_off, r.adjusted, " +
                  sale_rounded_sql("s") +
                  " FROM sales_returns r LEFT JOIN users u ON r.user_id = u.id LEFT JOIN sales s ON r.sale_id = s.id "
                  "LEFT JOIN customers c ON s.customer_id = c.id WHERE 1" +
                  filter.conditions() + " ORDER BY r.created_at DESC LIMIT " + rows_wanted);
    filter.bind(query);
    auto rows = read_rows<SalesReturn>(query, [](RowReader& row) {
      SalesReturn note{row.number(16),
                       row.text(0),
                       row.optional_text(1),
                       row.optional_text(2),
                       row.integer(3),
                       row.text(4),
                       {},
                       row.optional_text(5),
                       row.text(6),
                       row.number(15),
                       row.integer(7),
                       row.integer(17) != 0,
                       row.number(8),
                       row.number(9),
                       row.text(10),
                       row.number(11),
                       row.number(12),
                       row.number(13),
                       row.optional_text(14)};
      return note;
    });
    if (!rows) return rows;
    // Only the listed returns' lines are read.
    nlohmann::json ids = nlohmann::json::array();
    for (const auto& row : *rows) ids.push_back(row.id);
    auto lines = returned_lines(conn, ids.dump());
    for (auto& row : *rows)
      if (auto found = lines.find(row.id); found != lines.end()) row.items = std::move(found->second);
    return rows;
  });
}

Result<std::int64_t> sales_returns_count(DbState& db) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<std::int64_t> {
    return conn.execAndGet("SELECT COUNT(*) FROM sales_returns").getInt64();
  });
}

void register_sales_returns_commands(CommandTable& table) {
  table.add("sales_returns_create", sales_returns_create, {"saleId", "userId", "reason", "items"});
  table.add("sales_returns_preview", sales_returns_preview, {"saleId", "items"});
  table.add("sales_returns_get_all", sales_returns_get_all, {"from", "to", "limit"});
  table.add("sales_returns_count", sales_returns_count);
  table.add("sales_returns_get_totals", sales_returns_get_totals, {"from", "to"});
}

// ---- the totals of a range ---------------------------------------------------------------

Result<SalesReturnTotals> sales_returns_get_totals(DbState& db, std::optional<std::string> from,
                                                   std::optional<std::string> to) {
  return db.with_connection([&](SQLite::Database& conn) -> Result<SalesReturnTotals> {
    constexpr auto as_text = UnreadableDay::compared_as_text;
    // The same range as the list's, over every return in it.
    SqlFilter filter;
    filter.when(from, [](int n) { return local_days_from("created_at", n, as_text); }).when(to, [](int n) {
      return local_days_to("created_at", n, as_text);
    });
    SQLite::Statement query(conn, "SELECT COUNT(*), TOTAL(readable_number(total, 'total')) FROM sales_returns WHERE 1" +
                                      filter.conditions());
    filter.bind(query);
    auto totals = read_first<SalesReturnTotals>(query, [](RowReader& row) {
      return SalesReturnTotals{row.integer(0), row.number(1)};
    });
    if (!totals) return fail(totals.error());
    return totals->value_or(SalesReturnTotals{});
  });
}

}  // namespace ostrivel::commands
