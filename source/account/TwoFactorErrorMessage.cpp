/*
 * Turns an error detail into localised text: an object supplies a code and a message, a plain
 * string only a message, and the first matching test decides.
 */
#include "account/TwoFactorErrorMessage.h"

#include "account/AccountRequestFraming.h"
#include "ui/foundation/LocaleManager.h"

#include <limits>

namespace
{
juce::String text (const char* key)
{
    return LocaleManager::getInstance().getText (key);
}
} // namespace

juce::String twoFactorErrorMessage (const juce::var& detail)
{
    juce::String code, message;
    if (isJsonObject (detail))
    {
        code = ReplyFields::text (detail, "code").value_or (juce::String());
        message = ReplyFields::text (detail, "message").value_or (juce::String());
    }
    else if (detail.isString())
    {
        message = detail.toString();
    }

    // A plain string leaves the code empty, so this message prefix is the only way it can match.
    if (code == "too_many_requests" || message.startsWith ("Too many incorrect codes"))
        return text ("twofactor_err_locked");

    if (code == "login_delayed")
    {
        // Only an object can have set the code, so the detail has fields here. A delay of 30 puts
        // "30" in place of {seconds}.
        const auto seconds = ReplyFields::wholeNumber (detail, "retry_after", 1, 1, std::numeric_limits<int>::max());
        return text ("login_err_delayed").replace ("{seconds}", juce::String (seconds));
    }

    if (code == "challenge_burned")
        return text ("twofactor_err_burned");

    if (code == "challenge_expired" || code == "challenge_invalid" || code == "challenge_required")
        return text ("twofactor_err_expired");

    return {};
}
