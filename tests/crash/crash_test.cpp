// A writer inserting customers and their orders, updating and deleting
// customers, is killed with SIGKILL at random instants, again and again
// (with a file-size limit in the second case, a disk that fills). After
// each kill a reader searches every customer and reads the files, and
// `kvtool check` checks both forms: every finished operation is there, the
// killed one whole or absent, nothing else.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <kv/journal.h>

#include "../records/relational_fixture.h"

namespace {

enum class Kind { customer, order, update, erase };
struct Op {
  Kind kind;
  int id;
  int money = 0;  // the update's new amount
};

// What the files must hold for one customer.
struct Customer {
  bool present = false;
  bool ordered = false;
  int money = 12;
  long recno = -1;
  std::string history;  // the finished operations and their results
};

std::string number_of(int id) {
  char text[16];
  std::snprintf(text, sizeof text, "%05d", 10000 + id);
  return text;
}
std::string name_of(int id) {
  char text[16];
  std::snprintf(text, sizeof text, "N%04d   ", id);
  return text;
}
std::string item_of(int id) { return number_of(id).substr(1); }
std::string money_of(int amount) {
  char text[16];
  std::snprintf(text, sizeof text, "%4d", amount);
  return text;
}

class Crash : public kvtest::RelationalTest {
 protected:
  void show(int id, int money) {
    form.type(2, 5, number_of(id)).type(3, 7, name_of(id)).type(4, 7, "Smith ").type(4, 14, "Jo  ");
    form.type(5, 7, money_of(money)).type(5, 12, "50").type(6, 0, "  7");
  }

  // The writer's side, in the child: each finished operation's number goes
  // to the log (a pipe) after it returned.
  [[noreturn]] void write_ops(const std::vector<Op> &ops, int log, rlim_t limit) {
    if (limit != 0) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
      const rlimit lim{limit, limit};
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    do_Close();
    use_base();
    bool base_written = false;
    for (std::size_t n = 0; n < ops.size(); ++n) {
      const Op &op = ops[n];
      int rc = 0;
      switch (op.kind) {
        case Kind::customer:
          show(op.id, 12);
          rc = do_Add(0, 0, 0);
          if (rc == 0 && cur_form != 1) rc = -100;
          base_written = rc == 0;
          break;
        case Kind::order:
          if (!base_written) {
            rc = -1000;  // its customer was refused: nothing to attach it to
            break;
          }
          form.type(1, 0, item_of(op.id));
          rc = do_Add(0, 0, 0);
          base_written = false;
          break;
        case Kind::update:
          show(op.id, op.money);
          rc = do_Update(model[op.id].recno);
          break;
        case Kind::erase:
          show(op.id, model[op.id].money);
          cur_index = 0;
          RDBMS[0].SaveKey = model[op.id].recno;
          rc = do_Delete(0, 0, 0);
          break;
      }
      // A failed insertion of a customer leaves no order form waiting.
      if (rc != 0 || (op.kind == Kind::order && cur_form != 0)) {
        reset_insertion();
        do_Close();
        use_base();
      }
      const int entry[2] = {static_cast<int>(n), rc};
      if (write(log, entry, sizeof entry) != sizeof entry) _exit(3);
    }
    _exit(0);
  }

  // The next operations, from what the files hold now.
  std::vector<Op> plan(std::mt19937 &rng) {
    std::vector<Op> ops;
    std::vector<int> present;
    for (const auto &[id, c] : model)
      if (c.present) present.push_back(id);
    for (int i = 0; i < 30; ++i) {
      const unsigned pick = rng() % 4;
      if (pick < 2 || present.size() < 3) {
        const int id = next_id++;
        ops.push_back({Kind::customer, id});
        ops.push_back({Kind::order, id});
      } else {
        const std::size_t at = rng() % present.size();
        const int id = present[at];
        if (pick == 2) {
          ops.push_back({Kind::update, id, static_cast<int>(rng() % 9000) + 100});
        } else {
          ops.push_back({Kind::erase, id});
          present.erase(present.begin() + static_cast<long>(at));
        }
      }
    }
    return ops;
  }

  // A customer's record number by number and by name; -1 when not found.
  long search(int slot, const std::string &key) {
    std::string text = key;
    const long r = locate_index(slot, reinterpret_cast<unsigned char *>(text.data()));
    return r >= 0 ? r : -1;
  }

  // Checks the files against the model after a kill; the operation that was
  // under way (if any) may have happened or not, and the model follows
  // what the files say for it.
  void verify(const std::vector<Op> &ops, std::size_t done, const std::vector<int> &results) {
    journals.clear();
    for (const auto &e : std::filesystem::directory_iterator(root()))
      if (e.path().extension() == ".JNL") journals += " " + e.path().filename().string();
    do_Close();
    use_base();
    // A reader of the data files first: an operation left half done on
    // either is rolled back before the files are read below.
    for (const char *name : {"C:\\CUST.DBF", "C:\\ORDER.DBF"}) {
      HFILE h = 0;
      ULONG action = 0;
      ASSERT_EQ(DosOpen(name, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                        OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
                NO_ERROR);
      kv::journal::SharedHold hold;
      EXPECT_EQ(hold.take(h), 0);
      DosClose(h);
    }
    // The indexes opened once for the searches below.
    for (int slot = 0; slot < 2; ++slot) {
      const char *name = slot == 0 ? "C:\\CUSTNO.IDX" : "C:\\CUSTNAME.IDX";
      ULONG action = 0;
      RDBMS[slot] = ISAM{};
      ASSERT_EQ(DosOpen(name, &RDBMS[slot].Handle, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                        OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
                NO_ERROR);
      ASSERT_EQ(read_index_header(RDBMS[slot].Handle, &Korvane[slot]), 0);
      Korvane[slot].locked = RDBMS[slot].Handle;
    }
    // The ops the writer finished: those that returned 0 took effect.
    for (std::size_t n = 0; n < done; ++n) {
      const Op &op = ops[n];
      if (results[n] != 0) continue;
      Customer &c = model[op.id];
      if (op.kind == Kind::customer) c.present = true;
      if (op.kind == Kind::order) c.ordered = true;
      if (op.kind == Kind::update) c.money = op.money;
      c.history += " " + std::to_string(static_cast<int>(op.kind)) + ":" + std::to_string(results[n]);
      if (op.kind == Kind::erase) c.present = false;
    }
    const Op *open = done < ops.size() ? &ops[done] : nullptr;
    if (open != nullptr) {
      ++in_flight;
      model[open->id];  // an insertion under way may have made it
    }

    const std::string cust = get("CUST.DBF");
    const unsigned long count = kvtest::u32(cust, 4);
    ASSERT_EQ(cust.size(), 32u + count * rec_size) << "the header counts every record the file holds";
    const std::string orders = get("ORDER.DBF");
    const unsigned long order_count = kvtest::u32(orders, 4);
    ASSERT_EQ(orders.size(), 32u + order_count * 7u);
    ASSERT_LE(order_count, count) << "no order without its customer";

    long present = 0;
    for (auto &[id, c] : model) {
      const long by_number = search(0, number_of(id));
      const long by_name = search(1, name_of(id));
      ASSERT_EQ(by_number, by_name) << "customer " << id << ": both indexes lead to one record"
                                    << (open != nullptr && open->id == id ? " (under way: " : " (done: ")
                                    << static_cast<int>(open ? open->kind : Kind::customer) << ")" << journals;
      const bool flight = open != nullptr && open->id == id;
      if (flight && open->kind == Kind::customer) c.present = by_number >= 0;
      if (flight && open->kind == Kind::erase) c.present = by_number >= 0;
      ASSERT_EQ(by_number >= 0, c.present) << "customer " << id;
      if (!c.present) continue;
      ++present;
      c.recno = by_number;
      ASSERT_LT(static_cast<unsigned long>(by_number), count);
      const std::string record = cust.substr(32 + static_cast<std::size_t>(by_number) * rec_size, rec_size);
      ASSERT_EQ(record.substr(0, 13), number_of(id) + name_of(id)) << "the entries lead to the customer's record";
      const std::string money = record.substr(24, 4);
      if (flight && open->kind == Kind::update && money == money_of(open->money)) c.money = open->money;
      ASSERT_EQ(money, money_of(c.money)) << "customer " << id << c.history;
      const bool has_order =
          static_cast<unsigned long>(by_number) < order_count &&
          orders.substr(32 + static_cast<std::size_t>(by_number) * 7, 5) == item_of(id).substr(0, 1) + item_of(id);
      if (flight && open->kind == Kind::order) c.ordered = has_order;
      ASSERT_EQ(has_order, c.ordered) << "the order of customer " << id << " at its number";
    }
    EXPECT_EQ(index_keys(0), present);
    EXPECT_EQ(index_keys(1), present);
    for (const char *n : {"1", "2"}) {
      const auto check = kvtest::run_kvtool(root().string(), std::string("check C:\\TEST.FRM ") + n);
      ASSERT_EQ(check.status, 0) << check.out;
    }
  }

  void run_kills(int kills, bool full_disk) {
    std::mt19937 rng(full_disk ? 4242 : 777);
    const auto started = std::chrono::steady_clock::now();
    int failures = 0;
    for (int kill_no = 0; kill_no < kills; ++kill_no) {
      const std::vector<Op> ops = plan(rng);
      rlim_t limit = 0;
      if (full_disk) {
        std::uintmax_t largest = 0;
        for (const char *f : {"CUST.DBF", "ORDER.DBF", "CUSTNO.IDX", "CUSTNAME.IDX"})
          largest = std::max(largest, std::filesystem::file_size(host(f)));
        limit = static_cast<rlim_t>(largest + rng() % 6000);
      }
      int log[2];
      ASSERT_EQ(pipe(log), 0);
      std::fflush(nullptr);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        close(log[0]);
        write_ops(ops, log[1], limit);
      }
      close(log[1]);
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 15000));
      kill(child, SIGKILL);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      std::vector<int> results;
      int entry[2];
      while (read(log[0], entry, sizeof entry) == sizeof entry) results.push_back(entry[1]);
      close(log[0]);
      for (int rc : results) failures += rc != 0;
      verify(ops, results.size(), results);
      if (HasFatalFailure()) {
        ADD_FAILURE() << "after kill " << kill_no;
        return;
      }
    }
    const auto took = std::chrono::steady_clock::now() - started;
    std::printf("%d kills, %d operations in flight, %d failed operations, %lld ms\n", kills, in_flight, failures,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    if (full_disk) {
      EXPECT_GT(failures, 0) << "the limit made writes fail";
    }
  }

  std::map<int, Customer> model;
  int next_id = 0;
  int in_flight = 0;
  std::string journals;
};

TEST_F(Crash, KilledWritersLeaveWholeOperations) { run_kills(150, false); }

TEST_F(Crash, KilledWritersOnAFullDiskLeaveWholeOperations) { run_kills(100, true); }

}  // namespace
