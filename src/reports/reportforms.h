#pragma once

// The report option dialogs' names and the controls their logic and tests reach.

namespace dlgClientReportOptForm {
inline constexpr const char* form = "dlgClientReportOpt";
inline constexpr const char* CSoptSortBy = "CSoptSortBy";
} // namespace dlgClientReportOptForm

namespace dlgSecReportOptForm {
inline constexpr const char* form = "dlgSecReportOpt";
inline constexpr const char* CSoptListFrom = "CSoptListFrom";
inline constexpr const char* CSoptSortBy = "CSoptSortBy";
} // namespace dlgSecReportOptForm

namespace dlgTransListingForm {
inline constexpr const char* form = "dlgTransListing";
inline constexpr const char* CSoptSelect = "CSoptSelect";
inline constexpr const char* CSdtBegDate = "CSdtBegDate";
inline constexpr const char* CSdtEndDate = "CSdtEndDate";
} // namespace dlgTransListingForm
