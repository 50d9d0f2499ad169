#pragma once

// The pick dialog's name and its controls' names, shared by the dialog and its logic. Each grid
// shows one row per entry of its list ("rows": label, tab, shares, tab, block number) and tells
// which row is selected ("row", -1 for none).

namespace dlgSellSpecificForm {
inline constexpr char form[] = "dlgSellSpecific";
inline constexpr char lblSecurity[] = "lblSecurity";
inline constexpr char pnlSecurity[] = "pnlSecurity";
inline constexpr char SSdgSharesLeft[] = "SSdgSharesLeft";
inline constexpr char pnlSharesLeft[] = "pnlSharesLeft";
inline constexpr char SSdgSharesSold[] = "SSdgSharesSold";
inline constexpr char pnlSharesSold[] = "pnlSharesSold";
inline constexpr char btnAdd[] = "btnAdd";
inline constexpr char btnRemove[] = "btnRemove";
inline constexpr char btnReset[] = "btnReset";
inline constexpr char btnOK[] = "btnOK";
inline constexpr char btnCancel[] = "btnCancel";
inline constexpr char pnlMain[] = "pnlMain";
} // namespace dlgSellSpecificForm

namespace dlgNumSharesForm {
inline constexpr char form[] = "dlgNumShares";
inline constexpr char lblNote[] = "lblNote";
inline constexpr char lblMaxShares[] = "lblMaxShares";
inline constexpr char DblNumShares[] = "DblNumShares";
inline constexpr char btnOK[] = "btnOK";
inline constexpr char btnCancel[] = "btnCancel";
inline constexpr char pnlMain[] = "pnlMain";
} // namespace dlgNumSharesForm
