// SPDX-License-Identifier: MIT
// The presence pill's reading of the chat store: one of five states, its texts, symbols and
// colour roles (the view maps each role to a colour), the details popover, and the "完成" flash shown when the session's work ends.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kovalt {

class KovaltChatStore;

//! What the pill reads of the store.
struct AgentPresenceInputs {
    std::size_t pendingCount = 0;
    bool agentLoopActive = false;
    std::int64_t inFlight = 0;
    bool lastEventIsError = false;
    bool streamingTextEmpty = true;
    std::optional<QString> currentToolCall;
    int runningTools = 0;
    std::vector<QString> runningSubagents; //!< labels, in the store's order
    std::int64_t currentLoopIteration = 0;

    static AgentPresenceInputs from(const KovaltChatStore& store);
};

struct AgentPresenceState {
    enum class Kind { idle, thinking, working, waiting, error };
    Kind kind = Kind::idle;
    int count = 0; //!< running tool calls plus running sub-agents; working only

    bool operator==(const AgentPresenceState&) const = default;
};

//! The colours the pill uses, by role.
enum class PresenceColor {
    secondaryLabel, //!< the desktop's secondary text
    idle,           //!< grey status
    faintFill,      //!< the desktop's faint quaternary fill
    neutralBorder,  //!< the idle capsule's border
    accent,         //!< thinking and working
    waiting,        //!< amber: items wait for the user
    error,          //!< red: the turn failed
    done,           //!< green: the done flash
};

//! What the pill draws: label, symbol and the capsule's fill and border.
struct AgentPresenceLook {
    QString label;
    PresenceColor labelColor;
    QString icon;
    PresenceColor iconColor;
    PresenceColor background;
    double backgroundOpacity;
    PresenceColor border;
    double borderOpacity;

    bool operator==(const AgentPresenceLook&) const = default;
};

//! The popover's optional rows under its header.
struct AgentPresenceDetails {
    std::optional<QString> tool;      //!< "工具：read_ledger"
    std::optional<QString> iteration; //!< "第 3 轮"
    std::optional<QString> subagents; //!< "子代理：a，b"
};

//! The looping animation a state starts when the pill enters it.
enum class AgentPresenceAnimation { none, spin, pulse, breathe };

//! Fires a callback once after a delay; injected so tests move time by hand.
class AgentPresenceTimer {
public:
    virtual ~AgentPresenceTimer() = default;
    virtual void start(int milliseconds, std::function<void()> onFire) = 0;
    virtual void cancel() = 0;
    //! A single-shot timer on the main event loop.
    static std::unique_ptr<AgentPresenceTimer> system();
};

namespace AgentPresenceModel {

inline constexpr int kDoneFlashMs = 1500;

AgentPresenceState presenceState(const AgentPresenceInputs& in);
AgentPresenceLook look(const AgentPresenceState& state, const AgentPresenceInputs& in, bool doneFlash);
AgentPresenceDetails details(const AgentPresenceInputs& in);
AgentPresenceAnimation animation(const AgentPresenceState& state);
//! A click while items wait jumps to them; otherwise it opens or closes the popover.
bool clickJumpsToPending(const AgentPresenceState& state);

} // namespace AgentPresenceModel

//! Follows the store's values from one evaluation to the next: state changes, and the done flash
//! that shows for 1.5 s when the work in flight drops to none.
class AgentPresenceTracker {
public:
    explicit AgentPresenceTracker(std::unique_ptr<AgentPresenceTimer> timer = AgentPresenceTimer::system());

    struct Change {
        bool stateChanged = false;
        bool flashChanged = false;
    };
    //! The first observation only records (a pill that appears neither animates nor flashes).
    Change observe(const AgentPresenceInputs& in);

    const AgentPresenceState& state() const { return m_state; }
    bool showDoneFlash() const { return m_flash; }
    //! Called after the flash ends by its timer.
    std::function<void()> onFlashEnded;

private:
    std::unique_ptr<AgentPresenceTimer> m_timer;
    bool m_seen = false;
    AgentPresenceState m_state;
    std::int64_t m_inFlight = 0;
    bool m_flash = false;
};

} // namespace kovalt
