/*
 * Declares the functions that registerBusinessMethods calls to fill the registry; a new business
 * class needs its declaration here and its call there, or its methods will not be found.
 */
#pragma once

namespace travo::business {

// Enough for reference parameters, and it spares includers the registry's own header.
class BusinessRegistry;

// One function per business class; each adds that class's methods.
void registerUniUnionMethods(BusinessRegistry& registry);
void registerUniUnionOrgMethods(BusinessRegistry& registry);
void registerUniProductMethods(BusinessRegistry& registry);
void registerRuleManagerMethods(BusinessRegistry& registry);
void registerUniPriceMethods(BusinessRegistry& registry);
void registerUniUserMethods(BusinessRegistry& registry);
void registerBusDataRollBackMethods(BusinessRegistry& registry);
void registerStockManagerMethods(BusinessRegistry& registry);
void registerOrgAffiliationMethods(BusinessRegistry& registry);
void registerTraBuyCatalogMethods(BusinessRegistry& registry);
void registerNoticManagerMethods(BusinessRegistry& registry);

} // namespace travo::business
