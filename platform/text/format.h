#pragma once
// Locale formats the program uses (decimal separator, dates, number formats).
