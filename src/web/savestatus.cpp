// The last save's outcome, shared by the saver and every page worker.
#include "web/savestatus.h"

#include <mutex>

namespace {

std::mutex g_mutex;
std::string g_sProblem;  // guarded by g_mutex

}  // namespace

void SetMeetSaveProblem(const std::string& sProblem) {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_sProblem = sProblem;
}

std::string GetMeetSaveProblem() {
    std::lock_guard<std::mutex> guard(g_mutex);
    return g_sProblem;
}
