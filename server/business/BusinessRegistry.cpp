/*
 * Stores handlers by class and method name and hands them out for a post to run. Each handler is
 * wrapped on the way in, so a Refusal that gets out of it arrives as a BusinessError, while other
 * exceptions pass unchanged.
 */
#include "server/business/BusinessRegistry.h"

#include "server/business/BusinessMethods.h"
#include "server/business/Refusal.h"

namespace travo::business {

// Adding the same pair again replaces the earlier handler.
void BusinessRegistry::add(const std::string& className, const std::string& methodName,
                           BusinessHandler handler)
{
    // A refusal that escaped its runner left the row half done: fail the post, so that the
    // servlet rolls the transaction back.
    handlers_[{className, methodName}] = [handler = std::move(handler)](db::Connection& connection,
                                                                        const ParamRows& params) {
        try {
            return handler(connection, params);
        } catch (const Refusal& refusal) {
            throw BusinessError(std::string("the post was refused: ") + refusal.what());
        }
    };
}

const BusinessHandler* BusinessRegistry::find(const std::string& className,
                                              const std::string& methodName) const
{
    // The pointer stays valid when other methods are added, since map entries do not move.
    auto it = handlers_.find({className, methodName});
    return it == handlers_.end() ? nullptr : &it->second;
}

bool BusinessRegistry::hasClass(const std::string& className) const
{
    // An empty method name sorts before all others, so this lands on the class's first entry if it
    // has one. Otherwise it lands on a later class or the end, hence the check below.
    auto it = handlers_.lower_bound({className, std::string()});
    return it != handlers_.end() && it->first.first == className;
}

void registerBusinessMethods(BusinessRegistry& registry)
{
    registerUniUnionMethods(registry);
    registerUniUnionOrgMethods(registry);
    registerUniProductMethods(registry);
    registerRuleManagerMethods(registry);
    registerUniPriceMethods(registry);
    registerUniUserMethods(registry);
    registerBusDataRollBackMethods(registry);
    registerStockManagerMethods(registry);
    registerOrgAffiliationMethods(registry);
    registerTraBuyCatalogMethods(registry);
    registerNoticManagerMethods(registry);
}

const std::string* findParam(const ParamRow& row, const std::string& name)
{
    // The first pair wins when a name is repeated. The result points into row and lasts only as
    // long as that row is unchanged.
    for (const auto& [key, value] : row) {
        if (key == name)
            return &value;
    }
    return nullptr;
}

} // namespace travo::business
