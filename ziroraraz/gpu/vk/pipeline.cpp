/*
 * Builds the bind group layouts, shader modules and pipelines that draws and dispatches run with,
 * and destroys them. A pipeline takes its layout from create_bind_layout and its stages from
 * create_shader, whose modules are released as soon as the pipeline is made. Failures go through
 * check and the caller still gets a non-null object, whose Vulkan handle tells whether the making
 * worked. The device field is filled in once there is something to destroy, and the destructors go
 * by it.
 */
#include "ziroraraz/gpu/vk/device.hpp"

#include <array>
#include <utility>

namespace corvalith::ziroraraz::vk {

// A null device means that no set layout was made. The two handles go in the reverse order of
// their making.
BindLayout::~BindLayout() {
  if (device == VK_NULL_HANDLE) return;
  vkDestroyPipelineLayout(device, pipeline_layout, nullptr);
  vkDestroyDescriptorSetLayout(device, set_layout, nullptr);
}
ShaderModule::~ShaderModule() {
  if (device != VK_NULL_HANDLE) vkDestroyShaderModule(device, module, nullptr);
}
// Nothing here waits for the card, so the last reference must outlive the submitted work that uses
// the pipeline. The layout member is released after this body, hence after the pipeline itself.
Pipeline::~Pipeline() {
  if (device != VK_NULL_HANDLE) vkDestroyPipeline(device, pipeline, nullptr);
}

// The position in kinds is the binding number in the shader: {Uniform, Texture2D, Sampler} gives
// binding 0 a uniform buffer, 1 a sampled image and 2 a sampler of its own, not one combined with
// the image.
std::shared_ptr<BindLayout> Device::create_bind_layout(std::vector<BindLayout::Kind> kinds) {
  auto l = std::make_shared<BindLayout>();
  l->kinds = kinds;
  std::vector<VkDescriptorSetLayoutBinding> bindings;
  for (std::uint32_t i = 0; i < kinds.size(); ++i) {
    VkDescriptorSetLayoutBinding b{};
    b.binding = i;
    b.descriptorCount = 1;
    // Visible to all three stages, so one layout serves render and compute pipelines alike.
    b.stageFlags =
        VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT | VK_SHADER_STAGE_COMPUTE_BIT;
    switch (kinds[i]) {
      case BindLayout::Kind::Uniform: b.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER; break;
      case BindLayout::Kind::Texture2D:
      case BindLayout::Kind::Texture3D: b.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE; break;
      case BindLayout::Kind::Sampler: b.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLER; break;
      case BindLayout::Kind::Storage: b.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER; break;
    }
    bindings.push_back(b);
  }
  VkDescriptorSetLayoutCreateInfo dci{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
  // Push descriptors go straight into the command buffer, with no descriptor pool or set to
  // manage; the number of bindings must stay within the device's maxPushDescriptors.
  dci.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_PUSH_DESCRIPTOR_BIT_KHR;
  dci.bindingCount = static_cast<std::uint32_t>(bindings.size());
  dci.pBindings = bindings.data();
  if (!check(vkCreateDescriptorSetLayout(device_, &dci, nullptr, &l->set_layout),
             "making a bind group layout")) {
    return l;
  }
  VkPipelineLayoutCreateInfo pci{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
  pci.setLayoutCount = 1;
  pci.pSetLayouts = &l->set_layout;
  check(vkCreatePipelineLayout(device_, &pci, nullptr, &l->pipeline_layout),
        "making a pipeline layout");
  // Set even when the pipeline layout failed, because the set layout exists by now and must be
  // destroyed.
  l->device = device_;
  return l;
}

std::shared_ptr<ShaderModule> Device::create_shader(std::span<const std::uint32_t> spirv) {
  auto m = std::make_shared<ShaderModule>();
  VkShaderModuleCreateInfo sci{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
  // Bytes, not words: 300 words of SPIR-V give 1200.
  sci.codeSize = spirv.size_bytes();
  sci.pCode = spirv.data();
  if (check(vkCreateShaderModule(device_, &sci, nullptr, &m->module), "making a shader module")) {
    m->device = device_;
  }
  return m;
}

std::shared_ptr<Pipeline> Device::create_pipeline(const PipelineDesc& desc) {
  auto p = std::make_shared<Pipeline>();
  p->layout = desc.layout;
  auto vs = create_shader(desc.vertex_spirv);
  auto fs = create_shader(desc.fragment_spirv);
  if (vs->module == VK_NULL_HANDLE || fs->module == VK_NULL_HANDLE) return p;
  std::array<VkPipelineShaderStageCreateInfo, 2> stages{};
  stages[0] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
  stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
  stages[0].module = vs->module;
  stages[0].pName = "main";
  stages[1] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
  stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
  stages[1].module = fs->module;
  stages[1].pName = "main";

  VkVertexInputBindingDescription vb{0, desc.vertex_stride, VK_VERTEX_INPUT_RATE_VERTEX};
  std::vector<VkVertexInputAttributeDescription> attrs;
  for (const auto& a : desc.attributes) attrs.push_back({a.location, 0, a.format, a.offset});
  VkPipelineVertexInputStateCreateInfo vi{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
  // With a stride of 0 the attributes are ignored and the vertex shader has to make its vertices
  // itself. With a stride of 16, two R32G32 attributes at offsets 0 and 8 fill one vertex of
  // binding 0.
  if (desc.vertex_stride != 0) {
    vi.vertexBindingDescriptionCount = 1;
    vi.pVertexBindingDescriptions = &vb;
    vi.vertexAttributeDescriptionCount = static_cast<std::uint32_t>(attrs.size());
    vi.pVertexAttributeDescriptions = attrs.data();
  }
  VkPipelineInputAssemblyStateCreateInfo ia{
      VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
  ia.topology = desc.topology;
  VkPipelineViewportStateCreateInfo vp{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
  vp.viewportCount = 1;
  vp.scissorCount = 1;
  VkPipelineRasterizationStateCreateInfo rs{
      VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
  rs.polygonMode = VK_POLYGON_MODE_FILL;
  rs.cullMode = VK_CULL_MODE_NONE;
  rs.lineWidth = 1;
  VkPipelineMultisampleStateCreateInfo ms{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
  ms.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
  VkPipelineColorBlendAttachmentState att{};
  att.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                       VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
  // The default factors expect colours premultiplied by alpha: 0.25 at alpha 0.5 over 0.8 gives
  // 0.25 + 0.8 * 0.5 = 0.65.
  if (desc.blend) {
    att.blendEnable = VK_TRUE;
    att.srcColorBlendFactor = desc.blend->color.src;
    att.dstColorBlendFactor = desc.blend->color.dst;
    att.colorBlendOp = desc.blend->color.op;
    att.srcAlphaBlendFactor = desc.blend->alpha.src;
    att.dstAlphaBlendFactor = desc.blend->alpha.dst;
    att.alphaBlendOp = desc.blend->alpha.op;
  }
  VkPipelineColorBlendStateCreateInfo cb{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
  cb.attachmentCount = 1;
  cb.pAttachments = &att;
  // Left out of the pipeline so that it fits targets of any size; the command buffer must set both
  // before a draw.
  std::array<VkDynamicState, 2> dyn{VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
  VkPipelineDynamicStateCreateInfo ds{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
  ds.dynamicStateCount = 2;
  ds.pDynamicStates = dyn.data();
  // Dynamic rendering: no VkRenderPass object, just the promise of this colour format. The view of
  // the pass must have the same one, so a raw and an sRGB view of one texture need two pipelines.
  VkPipelineRenderingCreateInfo ri{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
  ri.colorAttachmentCount = 1;
  ri.pColorAttachmentFormats = &desc.target_format;
  VkGraphicsPipelineCreateInfo gci{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
  gci.pNext = &ri;
  gci.stageCount = 2;
  gci.pStages = stages.data();
  gci.pVertexInputState = &vi;
  gci.pInputAssemblyState = &ia;
  gci.pViewportState = &vp;
  gci.pRasterizationState = &rs;
  gci.pMultisampleState = &ms;
  gci.pColorBlendState = &cb;
  gci.pDynamicState = &ds;
  gci.layout = desc.layout->pipeline_layout;
  if (check(vkCreateGraphicsPipelines(device_, VK_NULL_HANDLE, 1, &gci, nullptr, &p->pipeline),
            desc.label)) {
    p->device = device_;
  }
  return p;
}

std::shared_ptr<Pipeline> Device::create_compute_pipeline(const std::shared_ptr<BindLayout>& layout,
                                                         std::span<const std::uint32_t> spirv,
                                                         const char* label) {
  auto p = std::make_shared<Pipeline>();
  p->layout = layout;
  p->bind_point = VK_PIPELINE_BIND_POINT_COMPUTE;
  auto cs = create_shader(spirv);
  if (cs->module == VK_NULL_HANDLE) return p;
  VkComputePipelineCreateInfo ci{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
  ci.stage = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
  ci.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
  ci.stage.module = cs->module;
  ci.stage.pName = "main";
  ci.layout = layout->pipeline_layout;
  // The label becomes the text of a reported error; device then stays null and the destructor
  // leaves the handle alone.
  if (check(vkCreateComputePipelines(device_, VK_NULL_HANDLE, 1, &ci, nullptr, &p->pipeline), label)) {
    p->device = device_;
  }
  return p;
}

}  // namespace corvalith::ziroraraz::vk
