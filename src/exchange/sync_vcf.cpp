#include "exchange/sync.h"
#include "exchange/sync_common.h"

namespace exchange {

int sync_vcf(const core::State&, const ExchangeRun& run, std::string_view) {
    sync_detail::say(run, "the phone list sync is not ready");
    return 2;
}

}  // namespace exchange
