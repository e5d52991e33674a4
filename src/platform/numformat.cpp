/*
 * Gives the user's decimal and group separators, asked of the locale the environment names, unless
 * a fixed format was set; that override lives in a function-local static behind a mutex, and set
 * or not it decides every later call.
 */
#include "platform/numformat.h"

#include <langinfo.h>
#include <locale.h>

#include <mutex>

namespace plat {

namespace {

struct Override {
    std::mutex mutex;
    std::optional<NumberFormat> format;
};
Override& Fixed() {
    static Override o;
    return o;
}

}  // namespace

NumberFormat UserNumberFormat() {
    {
        Override& o = Fixed();
        std::lock_guard<std::mutex> lock(o.mutex);
        if (o.format) return *o.format;
    }
    NumberFormat f;
    // The program itself runs in the C locale; the user's is asked for by name.
    locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", locale_t(0));
    // A locale that cannot be made leaves the defaults "." and ",".
    if (!loc) return f;
    const char* dec = ::nl_langinfo_l(RADIXCHAR, loc);
    const char* sep = ::nl_langinfo_l(THOUSEP, loc);
    if (dec && *dec) f.decimalSeparator = dec;
    // An empty answer keeps the default: a locale that groups no digits still yields ",".
    if (sep && *sep) f.groupSeparator = sep;
    ::freelocale(loc);
    return f;
}

void SetUserNumberFormat(std::optional<NumberFormat> format) {
    Override& o = Fixed();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.format = std::move(format);
}

}  // namespace plat
