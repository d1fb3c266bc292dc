// The sample shop: a form file SHOP.FRM with a customer form (a NumKy
// number key and an AlpKy name key) and an order form that refers to it,
// their set, index and data files, and a few dozen sets of records.
#pragma once

#include <string>

namespace mksample {

// Builds the sample on drive C:, which must map to an empty directory;
// without records, its files are left empty. Returns an empty string, or
// what went wrong.
std::string build_shop(bool records = true);

// SHOP.OOP, the step program of the order form: the total from quantity and
// price, then the order printed. Returns an empty string, or what went wrong.
std::string write_step_program();

// The customers of the sample, in insertion order (number, name).
struct Customer {
  const char *number;
  const char *name;
  const char *contact_last;
  const char *contact_first;
  const char *city;
  const char *phone;
};
extern const Customer kCustomers[];
extern const int kCustomerCount;

}  // namespace mksample
