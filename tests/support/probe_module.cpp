// The probe module: one class that the tests create through this DLL's factory. Its "fail"
// message throws an engine exception, which the test catches on the other side of the boundary.
#include "core/errors.h"
#include "core/factory.h"

namespace {

class probe final : public base::i_object {
public:
    explicit probe(base::h_mes_objdesc* desc) : base::i_object(desc->manager, "i_probe", desc->object_name)
    {
        static constexpr base::s_msg_entry messages[] = {{"fail", &base::on<&probe::on_fail>}};
        set_message_table(messages, 1);
    }

private:
    void on_fail(base::h_message*) { throw errors::h_except("txt_err_probe", std::string("thrown in ") + identity()); }
};

const bool registered = base::register_class<probe>("i_probe");

} // namespace
