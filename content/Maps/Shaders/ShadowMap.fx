// Split shadow maps of the sun. The caster techniques write the light-space
// linear depth of the casters into the map; the receiver techniques project
// the world position through g_mShadowMap, compare its depth with the map's
// and light the surface by the sun where it is not shadowed. The float-map
// techniques read the depth from the red channel of the map; the HWDS ones
// read the depth texture the casters were drawn into. The terrain's receiver
// technique returns only the shadow factor, which the terrain's blend
// multiplies into the frame.

float4x4 g_mWorld : World;
float4x4 g_mViewProj;
float4x4 g_mShadowMap;
float4 g_vLightDir = {0.0, -1.0, 0.0, 0.0};
float4 g_vLightColor = {1.0, 1.0, 1.0, 1.0};
float4 g_vAmbient = {0.5, 0.5, 0.5, 1.0};
float g_fShadowMapSize = 1024.0;
float g_fDepthBias = 0.00039;
float g_fSlopeScaleDepthBias = 2.5;
float fTweenFactor = 0.0;

sampler2D sTexture : register(s0);
sampler2D sShadowMap : register(s1);

struct MESH_IN {
    float3 position : POSITION0;
    float3 normal : NORMAL0;
    float2 uv : TEXCOORD0;
};

struct TWEEN_IN {
    float3 position : POSITION0;
    float3 normal : NORMAL0;
    float2 uv : TEXCOORD0;
    float3 position2 : TEXCOORD1;
    float3 normal2 : TEXCOORD2;
};

struct DEPTH_OUT {
    float4 position : POSITION;
    float2 depth : TEXCOORD0;
};

struct LIT_IN {
    float2 uv : TEXCOORD0;
    float4 shadow : TEXCOORD1;
    float3 normal : TEXCOORD2;
};

struct LIT_OUT {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float4 shadow : TEXCOORD1;
    float3 normal : TEXCOORD2;
};

DEPTH_OUT Depth(float3 position) {
    DEPTH_OUT o;
    float4 world = mul(float4(position, 1.0), g_mWorld);
    o.position = mul(world, g_mViewProj);
    // The light projection's depth column is divided by its far distance,
    // so clip z is already the linear depth 0 .. 1; scaled by w it stays so
    // after the divide, and the depth bias is a share of the light's range.
    o.depth = o.position.zw;
    o.position.z *= o.position.w;
    return o;
}

LIT_OUT Lit(float3 position, float3 normal, float2 uv) {
    LIT_OUT o;
    float4 world = mul(float4(position, 1.0), g_mWorld);
    o.position = mul(world, g_mViewProj);
    o.uv = uv;
    o.shadow = mul(world, g_mShadowMap);
    o.normal = mul(normal, (float3x3)g_mWorld);
    return o;
}

DEPTH_OUT vsFrustum(float3 position : POSITION0) {
    return Depth(position);
}

DEPTH_OUT vsMeshDepth(MESH_IN i) {
    return Depth(i.position);
}

DEPTH_OUT vsTweenDepth(TWEEN_IN i) {
    return Depth(lerp(i.position, i.position2, fTweenFactor));
}

LIT_OUT vsMeshLit(MESH_IN i) {
    return Lit(i.position, i.normal, i.uv);
}

LIT_OUT vsTweenLit(TWEEN_IN i) {
    return Lit(lerp(i.position, i.position2, fTweenFactor), lerp(i.normal, i.normal2, fTweenFactor),
               i.uv);
}

float4 psDepth(float2 depth : TEXCOORD0) : COLOR0 {
    return float4(depth.x, depth.x, depth.x, 1.0);
}

// 1 where the point is lit, 0 where a caster lies nearer the light.
float Lighting(float4 shadow) {
    float stored = tex2D(sShadowMap, shadow.xy / shadow.w).r;
    return (shadow.z - g_fDepthBias <= stored) ? 1.0 : 0.0;
}

float4 Shade(LIT_IN i, float4 colour) {
    float sun = saturate(dot(normalize(i.normal), -g_vLightDir.xyz));
    float3 light = g_vAmbient.rgb + g_vLightColor.rgb * sun * Lighting(i.shadow);
    return float4(colour.rgb * saturate(light), colour.a);
}

float4 psTextured(LIT_IN i) : COLOR0 {
    return Shade(i, tex2D(sTexture, i.uv));
}

float4 psFactor(LIT_IN i) : COLOR0 {
    float f = lerp(g_vAmbient.r, 1.0, Lighting(i.shadow));
    return float4(f, f, f, 1.0);
}

// The map is cleared to depth 0: the split's frustum volume writes its far
// side's depth (the largest of its faces), so that casters nearer than that
// are drawn and the float map holds that depth where there is no caster.
technique FrustumToShadowMap {
    pass P0 {
        VertexShader = compile vs_2_0 vsFrustum();
        PixelShader = compile ps_2_0 psDepth();
        ColorWriteEnable = 15;
        ZEnable = true;
        ZWriteEnable = true;
        ZFunc = GreaterEqual;
        CullMode = None;
    }
}

technique RenderShadowMap {
    pass P0 {
        VertexShader = compile vs_2_0 vsMeshDepth();
        PixelShader = compile ps_2_0 psDepth();
        ColorWriteEnable = 15;
        ZEnable = true;
        ZWriteEnable = true;
        ZFunc = LessEqual;
        CullMode = None;
    }
}

technique RenderShadowMapSSDB {
    pass P0 {
        VertexShader = compile vs_2_0 vsMeshDepth();
        PixelShader = compile ps_2_0 psDepth();
        ColorWriteEnable = 15;
        ZEnable = true;
        ZWriteEnable = true;
        ZFunc = LessEqual;
        CullMode = None;
        DepthBias = <g_fDepthBias>;
        SlopeScaleDepthBias = <g_fSlopeScaleDepthBias>;
    }
}

technique TweenRenderShadowMap {
    pass P0 {
        VertexShader = compile vs_2_0 vsTweenDepth();
        PixelShader = compile ps_2_0 psDepth();
        ColorWriteEnable = 15;
        ZEnable = true;
        ZWriteEnable = true;
        CullMode = None;
    }
}

technique TweenRenderShadowMapSSDB {
    pass P0 {
        VertexShader = compile vs_2_0 vsTweenDepth();
        PixelShader = compile ps_2_0 psDepth();
        ColorWriteEnable = 15;
        ZEnable = true;
        ZWriteEnable = true;
        CullMode = None;
        DepthBias = <g_fDepthBias>;
        SlopeScaleDepthBias = <g_fSlopeScaleDepthBias>;
    }
}

technique SkinRenderShadowMap {
    pass P0 {
        VertexShader = compile vs_2_0 vsMeshDepth();
        PixelShader = compile ps_2_0 psDepth();
        ColorWriteEnable = 15;
        ZEnable = true;
        ZWriteEnable = true;
        CullMode = None;
    }
}

technique SkinRenderShadowMapSSDB {
    pass P0 {
        VertexShader = compile vs_2_0 vsMeshDepth();
        PixelShader = compile ps_2_0 psDepth();
        ColorWriteEnable = 15;
        ZEnable = true;
        ZWriteEnable = true;
        CullMode = None;
        DepthBias = <g_fDepthBias>;
        SlopeScaleDepthBias = <g_fSlopeScaleDepthBias>;
    }
}

technique Shadowed_1Tex {
    pass P0 {
        VertexShader = compile vs_2_0 vsMeshLit();
        PixelShader = compile ps_2_0 psTextured();
        ZEnable = true;
        ZWriteEnable = true;
    }
}

technique ShadowedHWDS_1Tex {
    pass P0 {
        VertexShader = compile vs_2_0 vsMeshLit();
        PixelShader = compile ps_2_0 psTextured();
        ZEnable = true;
        ZWriteEnable = true;
    }
}

technique TweenShadowed_1Tex {
    pass P0 {
        VertexShader = compile vs_2_0 vsTweenLit();
        PixelShader = compile ps_2_0 psTextured();
    }
}

technique TweenShadowedHWDS_1Tex {
    pass P0 {
        VertexShader = compile vs_2_0 vsTweenLit();
        PixelShader = compile ps_2_0 psTextured();
    }
}

technique SkinShadowed_1Tex {
    pass P0 {
        VertexShader = compile vs_2_0 vsMeshLit();
        PixelShader = compile ps_2_0 psTextured();
    }
}

technique SkinShadowedHWDS_1Tex {
    pass P0 {
        VertexShader = compile vs_2_0 vsMeshLit();
        PixelShader = compile ps_2_0 psTextured();
    }
}

technique Shadowed_NoTex {
    pass P0 {
        CullMode = None;
        ZWriteEnable = false;
        VertexShader = compile vs_2_0 vsMeshLit();
        PixelShader = compile ps_2_0 psFactor();
    }
}

technique ShadowedHWDS_NoTex {
    pass P0 {
        CullMode = None;
        ZWriteEnable = false;
        VertexShader = compile vs_2_0 vsMeshLit();
        PixelShader = compile ps_2_0 psFactor();
    }
}
