#include "server/business/BusinessRegistry.h"

namespace travo::business {

void BusinessRegistry::add(const std::string& className, const std::string& methodName,
                           BusinessHandler handler)
{
    handlers_[{className, methodName}] = std::move(handler);
}

const BusinessHandler* BusinessRegistry::find(const std::string& className,
                                              const std::string& methodName) const
{
    auto it = handlers_.find({className, methodName});
    return it == handlers_.end() ? nullptr : &it->second;
}

bool BusinessRegistry::hasClass(const std::string& className) const
{
    auto it = handlers_.lower_bound({className, std::string()});
    return it != handlers_.end() && it->first.first == className;
}

void registerBusinessMethods(BusinessRegistry& registry)
{
    // The business classes add their methods here.
    (void)registry;
}

const std::string* findParam(const ParamRow& row, const std::string& name)
{
    for (const auto& [key, value] : row) {
        if (key == name)
            return &value;
    }
    return nullptr;
}

} // namespace travo::business
