/*
 * Sums the memory of a process tree from text files under /proc. One pass over the process list
 * builds a parent-to-children map, a breadth-first walk turns it into a list, and each listed
 * process is then measured separately. The steps are not one snapshot, so processes may come and
 * go between them.
 */
#include "ProcessMemory.hpp"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>

namespace quarnet::bench {

namespace {

// The parent of every process of the system, read from /proc/PID/stat.
std::multimap<pid_t, pid_t> childrenByParent() {
    std::multimap<pid_t, pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name.front()))) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process can exit between the listing and this read; it is then left out.
        if (!std::getline(stat, line)) {
            continue;
        }
        // The command name in parentheses may hold spaces; the fields after it do not.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        // For "42 (a (b)) S 7 1", cutting at the last parenthesis leaves "S 7 1": state S, parent
        // 7.
        std::istringstream fields(line.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        if (fields >> state >> parent) {
            children.emplace(parent, static_cast<pid_t>(std::stol(name)));
        }
    }
    return children;
}

} // namespace

std::vector<pid_t> processTree(pid_t root) {
    const auto children = childrenByParent();
    std::vector<pid_t> tree{root};
    // Walks by index because push_back grows the vector during the loop and may invalidate
    // iterators.
    for (std::size_t index = 0; index < tree.size(); ++index) {
        const auto [first, last] = children.equal_range(tree[index]);
        for (auto child = first; child != last; ++child) {
            tree.push_back(child->second);
        }
    }
    return tree;
}

std::int64_t pssKiB(pid_t process) {
    std::ifstream rollup("/proc/" + std::to_string(process) + "/smaps_rollup");
    std::string key;
    std::int64_t value = 0;
    while (rollup >> key) {
        // The exact key passes over lines such as Pss_Anon:, whose values are only parts of the
        // total.
        if (key == "Pss:" && rollup >> value) {
            return value;
        }
        rollup.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 0;
}

std::int64_t treePssKiB(pid_t root) {
    std::int64_t total = 0;
    for (const pid_t process : processTree(root)) {
        total += pssKiB(process);
    }
    return total;
}

} // namespace quarnet::bench
