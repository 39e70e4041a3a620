// A class that registers itself with the object factory and that no test references by
// symbol, built into a static library of its own: only the way that library is linked decides
// whether the registration reaches the program. KAZE_SAMPLE_NAME names the class per library.
#include "base/ObjectFactory.h"
#include "base/Ref.h"

namespace {

class RegisteredSample : public kaze::Ref
{
public:
    static kaze::Ref* create()
    {
        auto* sample = new RegisteredSample();
        sample->autorelease();
        return sample;
    }
};

const kaze::ObjectFactory::TypeEntry g_entry(KAZE_SAMPLE_NAME, &RegisteredSample::create);

} // namespace
