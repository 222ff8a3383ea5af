#pragma once

namespace travo::db {

class Connection;

// A coherent demo platform: the regions of China, organisations of every type, products,
// users, groups with members, products, rules and prices, orders in every rollback state,
// stock settings, an affiliation tree, drug stores and announcements. Deterministic.
void seedDemo(Connection& connection);

} // namespace travo::db
