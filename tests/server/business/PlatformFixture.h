#pragma once

namespace travo::db {
class Connection;
}

namespace travo::test {

// A small platform with one row for every state the business methods decide on.
//
// Organisations: O1 hospital, O2 seller, O3 enabled, O4 disabled, O5 deleted.
// Users: U1, U2 of O1; U3 disabled; U4 of O4; U5 of O5; U6 of O2.
// Groups: G1 "0001" with child G2 "000101"; G3 "0002" without members.
// Member types: T1 buyer and T2 seller of G1, T3 of G3. Members of G1: O1 (T1), O2 (T2),
// O3 soft-deleted. Products: P1, P2 enabled, P3 disabled; G1 holds P1, P2 soft-deleted.
// Group users: U1 in G1, U2's membership soft-deleted.
// Orders: ORD1 (items I1, I2, nothing delivered), ORD2 (I3 with a quantity sent), ORD3 (I4
// open, I5 with a delivery line sent).
// Deliveries: S1 received, S2 received with its invoice accepted, S3 received with a live
// return, S4 sent but not received. Returns: RT1 open, RT2 confirmed, RT3 invoiced,
// RT4 refused by the seller, RT5 against S3.
// Affiliation: O1 "0001", O2 "000101" below it. Drug store C1 "西药库" of O1 with U1.
// Announcements: N1 of G1 unpublished, N2 of G3.
void loadPlatformFixture(db::Connection& connection);

} // namespace travo::test
