// Live connections and a keyring that hasn't given its values yet (unreachable, or locked): a
// secret variable would go out empty, so what needs one waits for the keyring or is refused.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/shared/OutsideText.h>

#include <TrevixKit/ai/AISummary.h>
#include <TrevixKit/execution/VariableContext.h>
#include <platform/Translate.h>

using KelvorPlatform::tr;
using TrevixKit::AISummary;
using TrevixKit::Connection;

namespace KelvorTrevix {

std::optional<std::string> AppModel::unreadSecret(std::vector<std::string> used, const TrevixKit::VariableContext& variables) const
{
    // Once the keyring has been read an empty secret value is the value; before, it may only
    // be one the keyring didn't give.
    if (secretsLoaded.get())
        return std::nullopt;
    for (auto& name : used) {
        const auto found = variables.lookup(name);
        if (found && found->value.empty() && variables.isSecret(name))
            return std::move(name);
    }
    return std::nullopt;
}

void AppModel::readSecretsSoon() const
{
    if (secretsLoaded.get() || m_readingSecretsSoon)
        return;
    m_readingSecretsSoon = true;
    // The read changes only what the keyring gives, later, on the model's own thread.
    auto* model = const_cast<AppModel*>(this);
    KelvorPlatform::spawn(executor(), [](AppModel* model, std::shared_ptr<bool> alive) -> KelvorPlatform::Task<void> {
        co_await model->readSecretsLate(UnlockAsk::no);
        if (*alive)
            model->m_readingSecretsSoon = false;
    }(model, m_alive));
}

std::string AppModel::unreadSecretRefusal(const std::string& name, LiveStep step, bool grpc)
{
    if (step == LiveStep::send)
        return tr("“%1” is a secret variable whose value couldn’t be read from your keyring, so the message wasn’t sent. "
                  "Unlock your keyring, then send again.",
                  {shownName(name)});
    if (grpc)
        return tr("“%1” is a secret variable whose value couldn’t be read from your keyring, so the call wasn’t made. "
                  "Unlock your keyring, then invoke again.",
                  {shownName(name)});
    return tr("“%1” is a secret variable whose value couldn’t be read from your keyring, so the connection wasn’t opened. "
              "Unlock your keyring, then connect again.",
              {shownName(name)});
}

std::optional<std::string> AppModel::unreadSecretOf(const ConnectionTab& tab, LiveStep step) const
{
    if (secretsLoaded.get())
        return std::nullopt;
    const Connection& connection = tab.connection().get();
    TrevixKit::VariableContext variables = variableContext(tab.collectionID().get());
    if (connection.kind() == Connection::Kind::grpc)
        variables.local = tab.scripts->local;
    std::vector<std::string> used = step == LiveStep::connect
        ? AISummary::usedVariables(connection, effectiveAuth(tab).auth, variables)
        : AISummary::usedVariables(connection.message, variables);
    return unreadSecret(std::move(used), variables);
}

bool AppModel::secretsReadyFor(const std::shared_ptr<ConnectionTab>& tab, LiveStep step)
{
    if (!unreadSecretOf(*tab, step))
        return true;
    KelvorPlatform::spawn(executor(), retryAfterLateSecrets(m_alive, tab, step));
    return false;
}

KelvorPlatform::Task<void> AppModel::retryAfterLateSecrets(std::shared_ptr<bool> alive, std::weak_ptr<ConnectionTab> weakTab,
                                                           LiveStep step)
{
    co_await readSecretsLate(UnlockAsk::yes);
    const auto tab = weakTab.lock();
    if (!*alive || !tab)
        co_return;
    if (const auto name = unreadSecretOf(*tab, step)) {
        const std::string refusal = unreadSecretRefusal(*name, step, false);
        if (step == LiveStep::connect)
            tab->session()->logError(refusal);
        else
            tab->messageProblem.set(refusal);
        co_return;
    }
    // The values are in (or the tab no longer uses them): the step again, which asks nothing
    // more of the keyring.
    if (step == LiveStep::connect)
        connect(tab);
    else
        sendConnectionMessage(tab);
}

} // namespace KelvorTrevix
