/*
 * Builds the HTML for the payments sandbox: the checkout page, the billing portal and a not-found
 * page, each wrapped by `layout`. Every value from a session, organization or plan goes through
 * `escapeHtml` before it is inserted, and `formatAmount` turns minor units into the amount text.
 * The checkout page shows the three pay buttons only while a session is neither settled nor
 * expired.
 */
#include "payments_sandbox/pages.hpp"

#include "util/ids.hpp"

namespace corvane::payments_sandbox {

namespace {

// Only the title is escaped here. `content` is inserted as-is, so callers must pass HTML they have
// already escaped.
std::string layout(std::string_view title, const std::string& content) {
  return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" + escapeHtml(title) + "</title><style>"
         "body{font-family:system-ui,sans-serif;background:#f4f4f5;color:#18181b;margin:0}"
         "main{max-width:28rem;margin:4rem auto;background:#fff;border-radius:12px;padding:2rem;"
         "box-shadow:0 1px 3px rgba(0,0,0,.1)}"
         "h1{font-size:1.4rem;margin:0 0 .5rem}.note{color:#52525b;font-size:.9rem}"
         "dl{display:grid;grid-template-columns:auto 1fr;gap:.4rem 1rem}dt{color:#52525b}"
         "button{display:block;width:100%;margin-top:.6rem;padding:.7rem;border-radius:8px;border:1px solid #d4d4d8;"
         "font-size:1rem;cursor:pointer;background:#fff}button.pay{background:#4f46e5;color:#fff;border:none}"
         "table{width:100%;border-collapse:collapse}td,th{text-align:left;padding:.3rem;border-bottom:1px solid #e4e4e7}"
         "</style></head><body><main>" + content + "</main></body></html>\n";
}

// Unknown values are returned unchanged, and callers still escape them.
std::string outcomeText(const std::string& outcome) {
  if (outcome == "succeeded") return "Payment succeeded";
  if (outcome == "failed") return "Payment declined";
  if (outcome == "cancelled") return "Payment cancelled";
  return outcome;
}

}  // namespace

// Works byte by byte, so UTF-8 passes untouched. Escaping both quote marks makes the output fit
// inside text and in single- or double-quoted attributes.
std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Splits on hundredths. Examples: 1234 "EUR" gives "12.34 EUR", 5 gives "0.05", and 1200 "USD"
// gives "$12.00". Only the exact code "USD" gets a symbol.
std::string formatAmount(std::int64_t minorUnits, std::string_view currency) {
  auto whole = minorUnits / 100;
  auto cents = minorUnits % 100;
  std::string number = std::to_string(whole) + "." + (cents < 10 ? "0" : "") + std::to_string(cents);
  if (currency == "USD") return "$" + number;
  return number + " " + std::string(currency);
}

std::string checkoutPage(const CheckoutView& view) {
  const auto& s = view.session;
  auto amount = escapeHtml(formatAmount(s.amount, s.currency));
  std::string content =
      "<h1>Corvane payments sandbox</h1>"
      "<p class=\"note\">This page stands in for the payment provider. No card details are asked for or kept.</p>"
      "<dl><dt>Workspace</dt><dd>" + escapeHtml(view.organization) + "</dd>"
      "<dt>Plan</dt><dd>" + escapeHtml(view.planName) + "</dd>"
      "<dt>Amount</dt><dd>" + amount + " / month</dd></dl>";
  // A recorded outcome takes precedence over expiry, so a session paid before it expired still
  // shows its result.
  if (s.payerOutcome) {
    content += "<p role=\"status\">" + escapeHtml(outcomeText(*s.payerOutcome)) + "</p>";
  } else if (view.expired) {
    content += "<p role=\"status\">This checkout session has expired.</p>";
  } else {
    // The form has no action, so it posts back to the same checkout URL that `submitCheckout`
    // handles.
    content +=
        "<form method=\"post\">"
        "<button class=\"pay\" type=\"submit\" name=\"outcome\" value=\"succeeded\">Pay " + amount + "</button>"
        "<button type=\"submit\" name=\"outcome\" value=\"failed\">Decline payment</button>"
        "<button type=\"submit\" name=\"outcome\" value=\"cancelled\">Cancel</button>"
        "</form>";
    // Returns early, so an open checkout has no return link. Only finished or expired ones show
    // it.
    return layout("Checkout", content);
  }
  content += "<p><a href=\"" + escapeHtml(s.returnUrl) + "\">Return to Corvane</a></p>";
  return layout("Checkout", content);
}

// Each row's date is the first 10 characters of the ISO time, its calendar date, and its status
// goes through `outcomeText`.
std::string portalPage(const PortalView& view) {
  std::string rows;
  for (const auto& p : view.payments) {
    rows += "<tr><td>" + escapeHtml(util::isoFromMillis(p.createdAt).substr(0, 10)) + "</td><td>" +
            escapeHtml(p.planId) + "</td><td>" + escapeHtml(formatAmount(p.amount, p.currency)) + "</td><td>" +
            escapeHtml(outcomeText(p.status)) + "</td></tr>";
  }
  std::string content =
      "<h1>Billing portal</h1>"
      "<p class=\"note\">This page stands in for the payment provider's customer portal.</p>"
      "<dl><dt>Workspace</dt><dd>" + escapeHtml(view.organization) + "</dd>"
      "<dt>Plan</dt><dd>" + escapeHtml(view.planName) + "</dd>"
      "<dt>Status</dt><dd>" + escapeHtml(view.status) + "</dd></dl>"
      "<h2>Recent payments</h2>";
  // An empty payment list shows a sentence instead of an empty table.
  content += rows.empty() ? "<p>No payments yet.</p>"
                          : "<table><thead><tr><th>Date</th><th>Plan</th><th>Amount</th><th>Result</th></tr></thead>"
                            "<tbody>" + rows + "</tbody></table>";
  return layout("Billing portal", content);
}

std::string notFoundPage() {
  return layout("Not found", "<h1>Not found</h1><p>This checkout or portal link does not exist or has expired.</p>");
}

}  // namespace corvane::payments_sandbox
