#pragma once

// The sale dialog's name and its controls' names, shared by the dialog and its logic.

namespace dlgSellSharesForm {
inline constexpr char form[] = "dlgSellShares";
inline constexpr char pnlSecurity[] = "pnlSecurity";
inline constexpr char lblDate[] = "lblDate";
inline constexpr char dtDate[] = "dtDate";
inline constexpr char SScboSellMethod[] = "SScboSellMethod";
inline constexpr char DblNumShares[] = "DblNumShares";
inline constexpr char CurrSalePrice[] = "CurrSalePrice";
inline constexpr char CurrFee[] = "CurrFee";
inline constexpr char CurrTotalSale[] = "CurrTotalSale";
inline constexpr char txtNotes[] = "txtNotes";
inline constexpr char btnSelect[] = "btnSelect";
inline constexpr char btnOK[] = "btnOK";
inline constexpr char btnCancel[] = "btnCancel";
} // namespace dlgSellSharesForm
