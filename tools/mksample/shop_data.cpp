// The people and goods of the sample shop.
#include "shop.h"

namespace mksample {

// The position of a row matters: build_shop passes it as n to insert_customer and insert_order,
// which derive dates, credit limit, quantity, price and order number from it. Row 0 gets credit
// limit 500 and order 5001, row 31 gets 8250 and 5032, so moving a row changes its records. The
// form's widths bound the texts: number 6, name 20, last name 12, first name 10, city 16, phone
// 12; type() cuts longer ones without an error. Name is a key field too, and "Baker Bros" stands
// twice under different numbers, so the sample holds a repeated name key.
const Customer kCustomers[] = {
    {"1001", "Abbott Hardware", "Abbott", "Lena", "Springfield", "555-0101"},
    {"1002", "Baker Bros", "Baker", "Tom", "Riverside", "555-0102"},
    {"1003", "Carver Tools", "Carver", "Ana", "Fairview", "555-0103"},
    {"1004", "Delgado Market", "Delgado", "Luis", "Franklin", "555-0104"},
    {"1005", "Ellis and Sons", "Ellis", "Mark", "Greenville", "555-0105"},
    {"1006", "Fenwick Supply", "Fenwick", "Joan", "Bristol", "555-0106"},
    {"1007", "Garcia Foods", "Garcia", "Rosa", "Clinton", "555-0107"},
    {"1008", "Hughes Garden", "Hughes", "Paul", "Madison", "555-0108"},
    {"1009", "Iverson Paint", "Iverson", "Kari", "Georgetown", "555-0109"},
    {"1010", "Jensen Bakery", "Jensen", "Ole", "Salem", "555-0110"},
    {"1011", "Kowalski Auto", "Kowalski", "Piotr", "Arlington", "555-0111"},
    {"1012", "Larsen Marine", "Larsen", "Eva", "Ashland", "555-0112"},
    {"1013", "Moreno Books", "Moreno", "Dan", "Dover", "555-0113"},
    {"1014", "Novak Electric", "Novak", "Ivan", "Milton", "555-0114"},
    {"1015", "Olsen Farms", "Olsen", "Britt", "Newport", "555-0115"},
    {"1016", "Patel Pharmacy", "Patel", "Ravi", "Oxford", "555-0116"},
    {"1017", "Quinn Office", "Quinn", "Sean", "Auburn", "555-0117"},
    {"1018", "Rossi Pizza", "Rossi", "Gina", "Burlington", "555-0118"},
    {"1019", "Schmidt Metal", "Schmidt", "Karl", "Chester", "555-0119"},
    {"1020", "Tanaka Imports", "Tanaka", "Yuki", "Dayton", "555-0120"},
    {"1021", "Underwood Print", "Underwood", "Ruth", "Easton", "555-0121"},
    {"1022", "Vargas Tile", "Vargas", "Jose", "Hudson", "555-0122"},
    {"1023", "Walsh Plumbing", "Walsh", "Kevin", "Jackson", "555-0123"},
    {"1024", "Xavier Music", "Xavier", "Nina", "Kingston", "555-0124"},
    {"1025", "Young Lumber", "Young", "Bill", "Lebanon", "555-0125"},
    {"1026", "Zimmer Clocks", "Zimmer", "Hans", "Marion", "555-0126"},
    {"1027", "Baker Bros", "Baker", "Sue", "Oakland", "555-0127"},
    {"1028", "Adams Cafe", "Adams", "Jill", "Princeton", "555-0128"},
    {"1029", "Brooks Sports", "Brooks", "Ray", "Quincy", "555-0129"},
    {"1030", "Chen Textiles", "Chen", "Wei", "Richmond", "555-0130"},
    {"1031", "Dawson Glass", "Dawson", "Amy", "Shelby", "555-0131"},
    {"1032", "Evans Florist", "Evans", "Iris", "Trenton", "555-0132"},
};
// Computed here because the header declares the array without a size, so sizeof cannot be applied
// to it elsewhere. A row added above is counted by itself, and build_shop then inserts one more
// customer and order.
const int kCustomerCount = static_cast<int>(sizeof kCustomers / sizeof kCustomers[0]);

}  // namespace mksample
