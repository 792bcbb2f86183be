#pragma once

#include "qirno/core/class.hpp"
#include "qirno/core/state_generation.hpp"
#include "qirno/render/render_command.hpp"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A named, prioritised render queue. It stands in the program-wide queue list
// (ascending Priority, so a lower priority replays earlier) from its
// construction until destroy. The list holds a share of every queue that a
// std::shared_ptr owns, however it was made (qirno_render_queue_create or
// std::make_shared), so such a queue lives at least until destroy. A queue
// that no shared_ptr owns (on the stack, in a unique_ptr) cannot be shared
// with the list and never shows in it: it is only replayed by hand.
//
// The commands are one flat, append-only list of values: per record the
// command number (a 64-bit integer), the argument count (a real, 0 included)
// and that many arguments. Every recorder appends its whole record in one
// step, records undefined for each argument left out, validates nothing and
// returns the queue, so calls chain. Arrays and objects are recorded by
// reference: the record keeps the caller's array alive, and replay reads its
// contents as they are then. A queue made before qirno_shutdown() refuses
// records and submits afterwards with a QIRNO_Exception.
class QIRNO_RenderQueue : public QIRNO_Class, public std::enable_shared_from_this<QIRNO_RenderQueue> {
public:
    static constexpr const char* ClassName_ = "QIRNO_RenderQueue";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};
    using Value = QIRNO_RenderValue;

    // Enters the queue in the list, where its owner is settled at the list's
    // next read (a shared_ptr made right after construction is in time).
    QIRNO_RenderQueue(std::optional<std::string> name, double priority);
    // Takes the queue out of the list when it is still there unowned.
    ~QIRNO_RenderQueue() override;

    // "RenderQueue" followed by the construction count when no name is given;
    // names need not be unique.
    std::string Name;
    // Lower replays first. Whole numbers up to 2^53 stay exact, so the sky's
    // -4294967295 and the terrain's -4294967294 keep their order.
    double Priority = 0.0;

    // Stores the priority and re-sorts the queue list. Returns this queue.
    QIRNO_RenderQueue& set_priority(double priority);

    // Structural commands. The draws record the current instance id (the
    // batched one the batch ids when they are set) before their arguments,
    // and store their arguments in the order replay reads them, not in
    // parameter order.
    // 0, 3, vertex format, material, mask; an undefined mask is -1 (every pass).
    QIRNO_RenderQueue& apply_material(Value material = {}, Value vertexFormat = {}, Value enabledPasses = -1.0);
    QIRNO_RenderQueue& begin_conditional_block();
    QIRNO_RenderQueue& check_render_pass(Value passMask = {});
    // 3, 7, id, vertex format, material, matrix, material index, primitive, buffer.
    QIRNO_RenderQueue& draw_mesh(Value vertexBuffer = {}, Value vertexFormat = {}, Value primitiveType = {},
                                 Value materialIndex = {}, Value material = {}, Value matrix = {});
    // 4, 8, id, vertex format, material, matrix, bones, material index,
    // primitive, buffer.
    QIRNO_RenderQueue& draw_mesh_animated(Value vertexBuffer = {}, Value vertexFormat = {}, Value primitiveType = {},
                                          Value materialIndex = {}, Value material = {}, Value matrix = {},
                                          Value bones = {});
    // 5, 8, id or ids, vertex format, material, matrix, batch data, material
    // index, primitive, buffer. The material index is recorded (and set at
    // replay) so that a batch does not draw with the index of the draw before.
    QIRNO_RenderQueue& draw_mesh_batched(Value vertexBuffer = {}, Value vertexFormat = {}, Value primitiveType = {},
                                         Value materialIndex = {}, Value material = {}, Value matrix = {},
                                         Value batchData = {});
    QIRNO_RenderQueue& end_conditional_block();
    QIRNO_RenderQueue& pop_gpu_state();
    QIRNO_RenderQueue& push_gpu_state();
    QIRNO_RenderQueue& reset_material();
    QIRNO_RenderQueue& reset_shader();

    // GPU-state commands: each replays the engine's setter of the same name
    // with its first two words swapped (set_gpu_cullmode -> gpu_set_cullmode).
    // The _ext ones take a sampler name first, looked up in the engine's
    // current program at every replay.
    QIRNO_RenderQueue& set_gpu_alphatestenable(Value enable = {});
    QIRNO_RenderQueue& set_gpu_alphatestref(Value value = {});
    QIRNO_RenderQueue& set_gpu_blendenable(Value enable = {});
    QIRNO_RenderQueue& set_gpu_blendmode(Value mode = {});
    QIRNO_RenderQueue& set_gpu_blendmode_ext(Value src = {}, Value dest = {});
    QIRNO_RenderQueue& set_gpu_blendmode_ext_sepalpha(Value src = {}, Value dest = {}, Value srcAlpha = {},
                                                      Value destAlpha = {});
    QIRNO_RenderQueue& set_gpu_colorwriteenable(Value red = {}, Value green = {}, Value blue = {}, Value alpha = {});
    QIRNO_RenderQueue& set_gpu_cullmode(Value mode = {});
    // Records true, colour, start, end when `enable` is true by the engine's
    // rule (above 0.5), else false alone.
    QIRNO_RenderQueue& set_gpu_fog(Value enable = {}, Value color = {}, Value start = {}, Value end = {});
    QIRNO_RenderQueue& set_gpu_tex_filter(Value linear = {});
    QIRNO_RenderQueue& set_gpu_tex_filter_ext(Value sampler = {}, Value linear = {});
    QIRNO_RenderQueue& set_gpu_tex_max_aniso(Value value = {});
    QIRNO_RenderQueue& set_gpu_tex_max_aniso_ext(Value sampler = {}, Value value = {});
    QIRNO_RenderQueue& set_gpu_tex_max_mip(Value value = {});
    QIRNO_RenderQueue& set_gpu_tex_max_mip_ext(Value sampler = {}, Value value = {});
    QIRNO_RenderQueue& set_gpu_tex_min_mip(Value value = {});
    QIRNO_RenderQueue& set_gpu_tex_min_mip_ext(Value sampler = {}, Value value = {});
    QIRNO_RenderQueue& set_gpu_tex_mip_bias(Value value = {});
    QIRNO_RenderQueue& set_gpu_tex_mip_bias_ext(Value sampler = {}, Value value = {});
    QIRNO_RenderQueue& set_gpu_tex_mip_enable(Value value = {});
    QIRNO_RenderQueue& set_gpu_tex_mip_enable_ext(Value sampler = {}, Value value = {});
    QIRNO_RenderQueue& set_gpu_tex_mip_filter(Value value = {});
    QIRNO_RenderQueue& set_gpu_tex_mip_filter_ext(Value sampler = {}, Value value = {});
    QIRNO_RenderQueue& set_gpu_tex_repeat(Value repeat = {});
    QIRNO_RenderQueue& set_gpu_tex_repeat_ext(Value sampler = {}, Value repeat = {});
    QIRNO_RenderQueue& set_gpu_zfunc(Value func = {});
    QIRNO_RenderQueue& set_gpu_ztestenable(Value enable = {});
    QIRNO_RenderQueue& set_gpu_zwriteenable(Value enable = {});

    // Shader, uniform, matrix and vertex-buffer commands. Uniform and sampler
    // names are looked up in the engine's current program at every replay.
    QIRNO_RenderQueue& set_projection_matrix(Value matrix = {});
    // A number is the stage itself; a string is looked up.
    QIRNO_RenderQueue& set_sampler(Value sampler = {}, Value texture = {});
    // Replays shader_set alone: the library's current shader stays.
    QIRNO_RenderQueue& set_shader(Value shader = {});
    QIRNO_RenderQueue& set_uniform_f(Value name = {}, Value x = {});
    QIRNO_RenderQueue& set_uniform_f2(Value name = {}, Value x = {}, Value y = {});
    QIRNO_RenderQueue& set_uniform_f3(Value name = {}, Value x = {}, Value y = {}, Value z = {});
    QIRNO_RenderQueue& set_uniform_f4(Value name = {}, Value x = {}, Value y = {}, Value z = {}, Value w = {});
    QIRNO_RenderQueue& set_uniform_f_array(Value name = {}, Value values = {});
    QIRNO_RenderQueue& set_uniform_i(Value name = {}, Value x = {});
    QIRNO_RenderQueue& set_uniform_i2(Value name = {}, Value x = {}, Value y = {});
    QIRNO_RenderQueue& set_uniform_i3(Value name = {}, Value x = {}, Value y = {}, Value z = {});
    QIRNO_RenderQueue& set_uniform_i4(Value name = {}, Value x = {}, Value y = {}, Value z = {}, Value w = {});
    QIRNO_RenderQueue& set_uniform_i_array(Value name = {}, Value values = {});
    // The engine fills the uniform from its world matrix at replay.
    QIRNO_RenderQueue& set_uniform_matrix(Value name = {});
    // `matrices`: one array of 16 k reals, or an array of 16-real arrays.
    QIRNO_RenderQueue& set_uniform_matrix_array(Value name = {}, Value matrices = {});
    QIRNO_RenderQueue& set_view_matrix(Value matrix = {});
    QIRNO_RenderQueue& set_world_matrix(Value matrix = {});
    // Drawn with whatever program, matrices and state are current; no
    // material, no instance id, and the instance filter does not apply.
    QIRNO_RenderQueue& submit_vertex_buffer(Value vertexBuffer = {}, Value primitiveType = {}, Value texture = {});

    // True when the command list holds nothing.
    bool is_empty() const { return commands_.empty(); }
    // Replays every record once, in order, in the current render pass. With
    // `instanceFilter` (borrowed for the call) only draws whose instance id
    // is in it are performed; the copies of a batch that are not are zeroed
    // in a copy of its data. The list is left as it was. It performs only
    // records that were there when it began: records a material's callback
    // adds meanwhile wait for the next replay, and a clear meanwhile ends
    // this one, whatever is recorded after it. Returns this queue.
    QIRNO_RenderQueue& submit(const std::vector<double>* instanceFilter = nullptr);
    // Empties the command list in place (its storage stays for the next
    // frame). Returns this queue.
    QIRNO_RenderQueue& clear();
    // Leaves the queue list and frees the command list (once; a second call
    // changes nothing). From then on every recorder throws a QIRNO_Exception
    // naming the queue and records nothing; submit and clear find nothing to
    // do.
    void destroy() override;
    // True once destroy has run.
    bool is_destroyed() const { return destroyed_; }

    // The recorded entries, for inspection.
    const std::vector<QIRNO_RenderValue>& commands() const { return commands_; }

    // Counts constructions, for default names; never reset while the
    // library runs.
    static double IdNext();

private:
    // Appends one record: number, count (the number of values), values.
    QIRNO_RenderQueue& record_(std::int64_t command, std::initializer_list<QIRNO_RenderValue> arguments);
    // Empties the command list and starts a new generation of it; while a
    // replay runs, what it held is kept aside until the replay ends, so that
    // the objects it is using stay.
    void retire_commands_();

    // Throws QIRNO_Exception when the queue was made before qirno_shutdown():
    // the queue list it was entered in is gone, so it would be replayed never.
    void check_library_run_() const;

    std::vector<QIRNO_RenderValue> commands_;
    // Counts the emptyings of the list: a replay that began under another
    // generation reads a list that is no longer the one it began with.
    std::uint64_t generation_ = 0;
    qirno::detail::LibraryStamp libraryStamp_;
    bool destroyed_ = false;
    // Replays under way on this queue (a material's callback may replay it
    // again), and the values emptied meanwhile.
    int replaying_ = 0;
    std::vector<QIRNO_RenderValue> retired_;
};

// A new queue, held by the queue list (re-sorted).
std::shared_ptr<QIRNO_RenderQueue> qirno_render_queue_create(std::optional<std::string> name = std::nullopt,
                                                             double priority = 0.0);
// Every live queue that a shared_ptr owns, ascending by Priority (the list
// itself).
const std::vector<std::shared_ptr<QIRNO_RenderQueue>>& qirno_render_queues_get();
// The queue "Default" (priority 0), made on the first call.
const std::shared_ptr<QIRNO_RenderQueue>& qirno_render_queue_get_default();
